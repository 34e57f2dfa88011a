#include "accessibility.hpp"

#include "controls.hpp"
#include "form_window.hpp"
#include "text.hpp"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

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

// A label that runs its reaction when clicked: a link, pressed through its
// action since it never takes the keyboard focus.
class LinkAccessible final : public QAccessibleWidget {
public:
    explicit LinkAccessible(LinkLabel* link) : QAccessibleWidget(link, QAccessible::Link) {}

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

QAccessibleInterface* interface_for(const QString&, QObject* object)
{
    if (auto* link = dynamic_cast<LinkLabel*>(object))
        return new LinkAccessible(link);
    if (auto* line = dynamic_cast<LineWidget*>(object))
        return new QAccessibleWidget(line, QAccessible::Separator);
    if (auto* panel = dynamic_cast<Panel*>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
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

void keep_passwords_off_the_bus(QAccessibleEvent* event)
{
    const QLineEdit* field = password_field(*event);
    if (!field) {
        send_on(event);
        return;
    }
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
