#include "accessibility.hpp"

#include "accessible_panel.hpp"
#include "controls.hpp"
#include "form_window.hpp"
#include "text.hpp"

#include <QAccessibleWidget>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace tarn::qt {

namespace {

QString without_access_keys(std::string_view caption) { return qs(caption).remove('&'); }

// The label whose access key moves the focus to `field`, as the window wires
// it: the first focusable control after the label in the focus order.
ControlIndex leading_label(const FormDescription& form, ControlIndex field)
{
    for (ControlIndex i = 0; i < form.Controls.size(); ++i) {
        const ControlDescription& c = form.Controls[i];
        if (c.Kind == ControlKind::Label && c.Caption.find('&') != std::string_view::npos &&
            next_focusable(form, c.TabIndex) == field)
            return i;
    }
    return kNoControl;
}

// Children in reading order, as a sighted reader takes them in, not in the
// order the window stacks them.
class ReadingOrder : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QWidget*> all = children();
        return index >= 0 && index < static_cast<int>(all.size())
                   ? QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QWidget*> all = children();
        const auto at = child ? std::ranges::find(all, child->object()) : all.end();
        return at == all.end() ? -1 : static_cast<int>(at - all.begin());
    }

private:
    std::vector<QWidget*> children() const
    {
        std::vector<QWidget*> all;
        for (QWidget* w : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->isWindow())
                all.push_back(w);
        return in_reading_order(std::move(all), *widget());
    }
};

// The table cell that holds `w`, when `w` is in a table panel.
QAccessibleInterface* cell_holding(const QWidget* w)
{
    QWidget* interior = w->parentWidget();
    auto* panel = interior ? dynamic_cast<Panel*>(interior->parentWidget()) : nullptr;
    if (!panel || TableLayout::of(*panel).empty())
        return nullptr;
    auto* table = dynamic_cast<PanelAccessible*>(QAccessible::queryAccessibleInterface(panel));
    return table ? table->cell_holding(w) : nullptr;
}

std::optional<QString> notice_text(const FormDescription& d);

// A label's text; in a table, in its cell. The text of a question or a
// notice labels its window, which says it already as the window opens.
class TextAccessible final : public QAccessibleWidget {
public:
    explicit TextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}
    QAccessibleInterface* parent() const override
    {
        QAccessibleInterface* cell = cell_holding(widget());
        return cell ? cell : QAccessibleWidget::parent();
    }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        auto all = QAccessibleWidget::relations(match);
        const auto* window = dynamic_cast<const FormWindow*>(widget()->window());
        if (window && (match & QAccessible::Label) && notice_text(window->description()))
            all.append({QAccessible::queryAccessibleInterface(widget()->window()), QAccessible::Label});
        return all;
    }
};

// A label that runs its reaction when clicked: a link, pressed through its
// action since it never takes the keyboard focus. How to reach the links
// is said once, by their window.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

    QAccessibleInterface* parent() const override
    {
        QAccessibleInterface* cell = cell_holding(widget());
        return cell ? cell : QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Description ? QString() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Runs from the event loop, as a click would, not inside the request:
    // the reaction may unload the very window the link is in.
    void doAction(const QString& action) override
    {
        if (action != pressAction())
            return;
        auto* link = static_cast<LinkLabel*>(widget());
        QTimer::singleShot(0, link, [link] { link->activate(); });
    }
};

// What the pictures show, for those who cannot see them.
QString picture_description(std::string_view resource)
{
    if (resource == ":/tarn/topology.png")
        return QStringLiteral(
            "At the top, the customer's site: a spam wall in front of a mail server, with the links Alert Deamon "
            "and Spam Wall Acks beside it. Below it, rule updates go up from the Halvorn operations centre (TARN) "
            "to the spam wall, with the link Review Pending Rules. The operations centre, with the links "
            "Escalation Protocol and Alert Window, receives what the probe network at the lower left catches; "
            "the links Traceroute and Probe Statistics are beside the probe network, whose probes also watch "
            "the customer's site.");
    return {};
}

const ControlDescription* description_of(const QWidget* w)
{
    const auto* window = dynamic_cast<const FormWindow*>(w->window());
    if (!window)
        return nullptr;
    const FormDescription& d = window->description();
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (window->control(i) == w)
            return &d.Controls[i];
    return nullptr;
}

class PictureAccessible final : public QAccessibleWidget {
public:
    explicit PictureAccessible(QLabel* image) : QAccessibleWidget(image, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description)
            if (const ControlDescription* c = description_of(widget()))
                return picture_description(c->Picture);
        return QAccessibleWidget::text(t);
    }
};

// A question or a notice: one text and its buttons. It is presented as an
// alert with the text as its description, which a screen reader reads as
// the window opens, as it does for the desktop's own message boxes.
std::optional<QString> notice_text(const FormDescription& d)
{
    std::optional<QString> text;
    for (const ControlDescription& c : d.Controls) {
        if (c.Kind == ControlKind::CommandButton)
            continue;
        if (c.Kind != ControlKind::Label || is_link(c) || text)
            return std::nullopt;
        text = without_access_keys(c.Caption);
    }
    return text;
}

class WindowAccessible final : public ReadingOrder {
public:
    explicit WindowAccessible(FormWindow* window)
        : ReadingOrder(window, notice_text(window->description()) ? QAccessible::AlertMessage : QAccessible::Window)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return ReadingOrder::text(t);
        const FormDescription& d = static_cast<FormWindow*>(widget())->description();
        if (const auto notice = notice_text(d))
            return *notice;
        if (std::ranges::any_of(d.Controls, is_link))
            return QStringLiteral("F6 moves the keyboard to the links of this window. Tab and the arrow keys go "
                                  "from link to link, Enter opens one, Escape or F6 goes back.");
        return ReadingOrder::text(t);
    }
};

QAccessibleInterface* interface_for(const QString&, QObject* object)
{
    if (auto* link = dynamic_cast<LinkLabel*>(object))
        return new LinkAccessible(link);
    if (auto* line = dynamic_cast<LineWidget*>(object))
        return new QAccessibleWidget(line, QAccessible::Separator);
    if (auto* panel = dynamic_cast<Panel*>(object))
        return new PanelAccessible(panel);
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new WindowAccessible(window);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !dynamic_cast<FormWindow*>(widget->window()))
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (!label->pixmap().isNull())
            return new PictureAccessible(label);
        // Other labels keep the toolkit's own interface, which also links
        // a label to the control its access key leads to.
        const auto* window = static_cast<FormWindow*>(widget->window());
        if (cell_holding(label) || notice_text(window->description()))
            return new TextAccessible(label);
        return nullptr;
    }
    if (dynamic_cast<Panel*>(widget->parentWidget()) && widget->metaObject() == &QWidget::staticMetaObject)
        return new ReadingOrder(widget, QAccessible::Client);
    return nullptr;
}

// The password field's own text never goes into an event for assistive
// technology: an event reaches every client of the accessibility bus, and a
// screen reader would speak it. The toolkit puts the typed characters into
// its text-change events even where the field shows only a mask, so those
// events are sent on with mask characters of the same length instead; one
// that changes nothing is not sent at all.
const QLineEdit* password_field(const QAccessibleEvent& event)
{
    const auto* field = qobject_cast<const QLineEdit*>(event.object());
    return field && field->echoMode() != QLineEdit::Normal ? field : nullptr;
}

QString masked(const QLineEdit& field, const QString& text)
{
    if (field.echoMode() == QLineEdit::NoEcho)
        return {};
    const int mask = field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field);
    return QString(text.size(), QChar(mask));
}

void send_on(QAccessibleEvent* event);

bool is_caret_or_selection(const QAccessibleEvent& event)
{
    return event.type() == QAccessible::TextCaretMoved || event.type() == QAccessible::TextSelectionChanged;
}

bool is_text_change(const QAccessibleEvent& event)
{
    return event.type() == QAccessible::TextInserted || event.type() == QAccessible::TextRemoved ||
           event.type() == QAccessible::TextUpdated;
}

void keep_passwords_off_the_bus(QAccessibleEvent* event)
{
    // A field that takes the focus is announced by the focus event that
    // follows; what it says of its caret before would keep that unheard.
    if (const auto* text_field = dynamic_cast<const TextField*>(event->object());
        text_field && text_field->taking_focus() && is_caret_or_selection(*event))
        return;
    const QLineEdit* field = password_field(*event);
    if (!field) {
        send_on(event);
        return;
    }
    // While it is quiet the field is making or wiping its own storage:
    // nothing the operator did, and its length would tell of the password.
    if (field->signalsBlocked() && is_text_change(*event))
        return;
    QAccessibleInterface* iface = event->accessibleInterface();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto& e = *static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent safe(iface, e.changePosition(), masked(*field, e.textInserted()));
        safe.setCursorPosition(e.cursorPosition());
        send_on(&safe);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto& e = *static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent safe(iface, e.changePosition(), masked(*field, e.textRemoved()));
        safe.setCursorPosition(e.cursorPosition());
        send_on(&safe);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto& e = *static_cast<QAccessibleTextUpdateEvent*>(event);
        if (e.textRemoved() == e.textInserted())
            return;
        QAccessibleTextUpdateEvent safe(iface, e.changePosition(), masked(*field, e.textRemoved()),
                                        masked(*field, e.textInserted()));
        safe.setCursorPosition(e.cursorPosition());
        send_on(&safe);
        return;
    }
    default: send_on(event); return;
    }
}

// The toolkit hands an event either to the one installed handler or to the
// accessibility bus; the handler passes it on by stepping aside for a moment.
void send_on(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&keep_passwords_off_the_bus);
}

} // namespace

QString accessible_name(const FormDescription& form, ControlIndex control)
{
    const ControlDescription& c = form.Controls[control];
    if (!c.AccessibleName.empty())
        return qs(c.AccessibleName);
    switch (c.Kind) {
    case ControlKind::Label:
    case ControlKind::CommandButton:
    case ControlKind::CheckBox: return without_access_keys(c.Caption);
    case ControlKind::TextBox:
        if (const ControlIndex label = leading_label(form, control); label != kNoControl) {
            QString name = without_access_keys(form.Controls[label].Caption).trimmed();
            if (name.endsWith(':'))
                name.chop(1);
            return name;
        }
        return QStringLiteral("Text");
    case ControlKind::PictureBox: return QStringLiteral("Panel");
    case ControlKind::Image: return QStringLiteral("Picture");
    case ControlKind::Line: break;
    }
    return {};
}

void install_accessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&interface_for);
        QAccessible::installUpdateHandler(&keep_passwords_off_the_bus);
        return true;
    }();
    (void)installed;
}

} // namespace tarn::qt
