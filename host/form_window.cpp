/*
 * Builds a window from a FormDescription and passes what the user does back through its events.
 * Each described control becomes one widget, kept in controls_ under the control's own index, and
 * that index is what a click reports. The constructor works in a fixed order: panels, the other
 * controls, stacking, focus order, links, and last the access keys, since each step needs widgets
 * made before it. Keys that arrive at the window go to the link route first, then to the focused,
 * default or cancel button. A close request is only reported and does not close the window.
 */
#include "form_window.hpp"

#include "accessibility.hpp"
#include "controls.hpp"
#include "look.hpp"
#include "text.hpp"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace tarn::qt {

namespace {

Qt::WindowFlags window_flags(const FormDescription& d)
{
    // CustomizeWindowHint turns off the default title bar buttons, so the window offers just those
    // named here.
    Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint;
    if (d.MinButton)
        f |= Qt::WindowMinimizeButtonHint;
    if (d.MaxButton)
        f |= Qt::WindowMaximizeButtonHint;
    return f;
}

// Where a screen has more device pixels than logical ones, a picture is
// drawn from its double-size "@2x" variant at the same natural size in
// logical pixels; the label resamples it smoothly to other ratios.
QPixmap load_picture(const QString& path)
{
    const qsizetype dot = path.lastIndexOf('.');
    if (qApp->devicePixelRatio() > 1.0 && dot >= 0) {
        QPixmap sharp(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!sharp.isNull()) {
            // A 64 pixel wide variant then counts as 32 logical pixels, the same as the plain
            // picture.
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(path);
}

// Pictures are decoded once and shared by every window that shows them.
const QPixmap& picture(std::string_view resource)
{
    // Lives as long as the program, so the choice of variant made at the first load stays. The
    // returned reference may go stale when another picture is inserted, so use it before the next
    // call.
    static QHash<QString, QPixmap> cache;
    const QString key = qs(resource);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, load_picture(key));
    return *it;
}

void set_colours(QWidget* w, const ControlDescription& c)
{
    // Without a described colour the widget gets no palette of its own and keeps following its
    // parent's.
    if (!c.ForeColor && !c.BackColor)
        return;
    QPalette p = w->palette();
    if (c.ForeColor)
        p.setColor(QPalette::WindowText, colour(*c.ForeColor));
    if (c.BackColor)
        p.setColor(QPalette::Window, colour(*c.BackColor));
    w->setPalette(p);
}

} // namespace

FormWindow::FormWindow(const FormDescription& d, Events events, MaskStyles& mask_styles)
    : QWidget(nullptr, window_flags(d)), description_(d), events_(std::move(events)), link_route_(*this)
{
    // Closing or hiding form windows must not make Qt end the application on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(qs(d.Caption));
    const QSize client(px(d.ClientWidth), px(d.ClientHeight));
    if (d.BorderStyle == FormBorderStyle::FixedDialog)
        setFixedSize(client);
    else
        resize(client);
    if (d.StartUpPosition == StartUpPlacement::Manual)
        setGeometry(QRect(px(d.ClientLeft, d.ClientTop), client));

    // Panels first, so their children have somewhere to go.
    controls_.assign(d.Controls.size(), nullptr);
    // Panels are made directly in the window, whatever container they name, so they do not nest.
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (d.Controls[i].Kind == ControlKind::PictureBox)
            controls_[i] = build(i, this, mask_styles);
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        const auto& c = d.Controls[i];
        if (c.Kind == ControlKind::PictureBox)
            continue;
        QWidget* parent = this;
        // The container must name a PictureBox of this form, as those alone were built as Panels
        // in the loop above. Children go into the interior, so their positions count from inside
        // the border.
        if (!c.Container.empty())
            parent = static_cast<Panel*>(controls_[find_control(d, c.Container)])->interior();
        controls_[i] = build(i, parent, mask_styles);
    }

    // Earlier in the list is drawn above later.
    for (ControlIndex i = d.Controls.size(); i-- > 0;)
        controls_[i]->raise();

    // Focus order by TabIndex; Qt wraps it at both ends.
    const std::vector<ControlIndex> order =
        in_tab_order(d, [](const ControlDescription& c) { return can_take_focus(c.Kind); });
    // Links neighbours pairwise from front to back: A to B, then B to C. With fewer than two
    // controls there is nothing to link.
    for (std::size_t k = 1; k < order.size(); ++k)
        QWidget::setTabOrder(controls_[order[k - 1]], controls_[order[k]]);

    // The links, for the keyboard route, in the same order.
    for (ControlIndex i : in_tab_order(d, is_link))
        link_route_.add(static_cast<LinkLabel*>(controls_[i]));
    if (!link_route_.empty())
        setAccessibleDescription(QStringLiteral("F6 moves the keyboard to the links of this window and back"));

    // An access key in a label moves the focus to the next control in the
    // focus order that can take it.
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        const auto& c = d.Controls[i];
        if (c.Kind != ControlKind::Label || c.Caption.find('&') == std::string_view::npos)
            continue;
        // The buddy is what makes Qt act on the access key and hide its mark. A label with no
        // focusable control after it gets none.
        if (const ControlIndex target = next_focusable(d, c.TabIndex); target != kNoControl)
            static_cast<QLabel*>(controls_[i])->setBuddy(controls_[target]);
    }
}

// Makes the widget for one control; the parent owns it and the caller stores it. For buttons it
// also records the default and cancel button, where the last one built wins if several are marked.
QWidget* FormWindow::build(ControlIndex i, QWidget* parent, MaskStyles& mask_styles)
{
    const ControlDescription& c = description_.Controls[i];
    QWidget* w = nullptr;
    switch (c.Kind) {
    case ControlKind::Label: {
        QLabel* label = c.Click.empty() ? new QLabel(parent) : new LinkLabel(parent, [this, i] { report_click(i); });
        if (!c.Click.empty())
            label->setAccessibleDescription(QStringLiteral(
                "Link. Enter opens it; Tab and the arrow keys move to the next link, Escape or F6 leaves the links"));
        // Plain text keeps a caption that looks like markup from being interpreted.
        label->setTextFormat(Qt::PlainText);
        label->setText(qs(c.Caption));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop | (c.Alignment == TextAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft));
        label->setAutoFillBackground(c.BackStyle == LabelBackStyle::Opaque);
        w = label;
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(qs(c.Caption), parent);
        // Focus alone must not turn a button into the default one; keyPressEvent deals with Enter.
        button->setAutoDefault(false);
        button->setDefault(c.Default);
        if (c.Default)
            default_button_ = button;
        if (c.Cancel)
            cancel_button_ = button;
        QObject::connect(button, &QPushButton::clicked, this, [this, i] { report_click(i); });
        w = button;
        break;
    }
    case ControlKind::TextBox: {
        QLineEdit* field = nullptr;
        if (c.PasswordChar != '\0') {
            field = new PasswordField(parent);
            // setStyle does not take ownership, so the MaskStyles object must outlive the field.
            field->setStyle(mask_styles.for_character(c.PasswordChar));
        } else {
            field = new TextField(parent);
        }
        w = field;
        break;
    }
    case ControlKind::CheckBox: w = new QCheckBox(qs(c.Caption), parent); break;
    case ControlKind::PictureBox:
        w = new Panel(parent, c.BackColor ? colour(*c.BackColor) : palette().color(QPalette::Window));
        break;
    case ControlKind::Line: w = new LineWidget(parent, px(c.X1, c.Y1), px(c.X2, c.Y2)); break;
    case ControlKind::Image: {
        auto* image = new QLabel(parent);
        const QPixmap& pm = picture(c.Picture);
        image->setPixmap(pm);
        // An image takes its size from the picture in logical pixels: a 64 by 64 "@2x" picture
        // gives 32 by 32. The described width and height are not used.
        image->setGeometry(QRect(px(c.Left, c.Top), pm.deviceIndependentSize().toSize()));
        w = image;
        break;
    }
    }
    // A line has set its box from its end points and an image from its picture; this would
    // overwrite both.
    if (c.Kind != ControlKind::Line && c.Kind != ControlKind::Image)
        w->setGeometry(px(c.Left, c.Top, c.Width, c.Height));
    if (c.Font)
        w->setFont(dialog_font(c.Font));
    // A panel received its fill in the constructor, so set_colours is not needed for it, and its
    // ForeColor is not applied.
    if (c.Kind != ControlKind::PictureBox)
        set_colours(w, c);
    // A control with an index gets it in brackets, so Name "Line" with Index 3 becomes "Line(3)".
    w->setObjectName(c.Index == kNoIndex ? qs(c.Name) : qs(c.Name) + QStringLiteral("(%1)").arg(c.Index));
    w->setAccessibleName(accessible_name(description_, i));
    return w;
}

void FormWindow::report_click(ControlIndex i)
{
    if (events_.clicked)
        events_.clicked(i);
}

void FormWindow::closeEvent(QCloseEvent* e)
{
    // The registry decides what a close means; the window goes only when it
    // is unloaded.
    e->ignore();
    if (events_.close_requested)
        events_.close_requested();
}

bool FormWindow::focusNextPrevChild(bool next)
{
    // The link route has the first say on Tab and Shift+Tab; Qt's normal focus order applies only
    // when it declines.
    return link_route_.step_focus(next) || QWidget::focusNextPrevChild(next);
}

void FormWindow::keyPressEvent(QKeyEvent* e)
{
    // A key the route takes goes no further, so an Escape used there does not press the cancel
    // button as well.
    if (link_route_.key_press(*e))
        return;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button takes precedence over the default button.
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            focused->click();
            return;
        }
        if (default_button_) {
            // click() does nothing on a disabled button, but the key still counts as handled.
            default_button_->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (cancel_button_) {
            cancel_button_->click();
            return;
        }
        break;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

void FormWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    shown_before_ = true;
}

} // namespace tarn::qt
