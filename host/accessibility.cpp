#include "accessibility.hpp"

#include "controls.hpp"
#include "form_window.hpp"
#include "text.hpp"

#include <QAccessibleWidget>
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
        return true;
    }();
    (void)installed;
}

} // namespace tarn::qt
