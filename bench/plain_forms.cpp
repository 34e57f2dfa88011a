/*
 * Turns a form's description into a tree of plain Qt widgets and puts it on screen.
 * build_plain_form makes the top-level window, then calls build_control for each control, and
 * finishes with what needs all of them to exist: stacking, tab order and label buddies. The
 * widgets sit in a list with the same indices as the description's controls, so an index found in
 * one serves in the other. The result stays hidden until show_plain_form. Fonts and palettes start
 * from the application's, so the look must be installed before a form is built.
 */
#include "plain_forms.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace tarn::bench {

namespace {

int px(Twips t) { return to_pixels(t); }

// The length is passed explicitly because a string_view need not end in a zero byte.
QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Highlight becomes navy; every other system colour becomes white.
QColor colour(SystemColour c)
{
    return c == SystemColour::Highlight ? QColor(0x00, 0x00, 0x80) : QColor(0xFF, 0xFF, 0xFF);
}

// Overrides two hints and forwards the rest. A delay of 0 masks a typed character at once instead
// of showing it briefly.
class StarMask final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One mask style for every password field, owned by the application.
QStyle* star_mask()
{
    // Built on the first call, which needs a live QApplication. QWidget::setStyle takes no
    // ownership, so the parent set here is what frees the style.
    static StarMask* style = [] {
        auto* s = new StarMask;
        s->setParent(qApp);
        return s;
    }();
    return style;
}

// Waits for the server's answer. The 0 lets the server create an atom that does not exist yet; a
// failed request gives XCB_ATOM_NONE.
xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

void skip_taskbar(QWidget* w)
{
    // Null when Qt runs on a platform other than X11; the window is then left as it is.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* c = x11->connection();
    static const xcb_atom_t state = intern(c, "_NET_WM_STATE");
    static const xcb_atom_t skip = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
    // winId() creates the native window if there is none yet, so this works before the first show.
    // Replace mode leaves the skip atom as the only entry in the state list.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(w->winId()), state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
}

// Starts from the widget's own palette, so a colour the description leaves out keeps its current
// value.
void set_colours(QWidget* w, const ControlDescription& c)
{
    QPalette p = w->palette();
    if (c.ForeColor)
        p.setColor(QPalette::WindowText, colour(*c.ForeColor));
    if (c.BackColor)
        p.setColor(QPalette::Window, colour(*c.BackColor));
    w->setPalette(p);
}

QWidget* build_control(const ControlDescription& c, QWidget* parent)
{
    QWidget* w = nullptr;
    switch (c.Kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(parent);
        // Plain text keeps a caption that looks like markup from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setText(qs(c.Caption));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignTop | (c.Alignment == TextAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft));
        label->setAutoFillBackground(c.BackStyle == LabelBackStyle::Opaque);
        if (!c.Click.empty())
            label->setCursor(Qt::PointingHandCursor);
        w = label;
        break;
    }
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(qs(c.Caption), parent);
        button->setAutoDefault(false);
        button->setDefault(c.Default);
        w = button;
        break;
    }
    case ControlKind::TextBox: {
        auto* field = new QLineEdit(parent);
        // Any non-zero PasswordChar turns masking on, but the character drawn is '*' whichever one
        // is given.
        if (c.PasswordChar != '\0') {
            field->setEchoMode(QLineEdit::Password);
            field->setStyle(star_mask());
        }
        w = field;
        break;
    }
    case ControlKind::CheckBox: w = new QCheckBox(qs(c.Caption), parent); break;
    case ControlKind::PictureBox: {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame->setAutoFillBackground(true);
        // A QFrame takes no focus by default; this lets it have focus by Tab and by click.
        frame->setFocusPolicy(Qt::StrongFocus);
        w = frame;
        break;
    }
    case ControlKind::Line: {
        auto* line = new QFrame(parent);
        // Equal Y values make a horizontal line, anything else a vertical one. The extra 1
        // includes both end pixels: a span of 100 pixels gives a frame 101 wide and 1 high. The
        // second end must not lie left of or above the first, or the size comes out wrong.
        const bool across = c.Y1 == c.Y2;
        line->setFrameStyle((across ? QFrame::HLine : QFrame::VLine) | QFrame::Plain);
        line->setGeometry(px(c.X1), px(c.Y1), across ? px(c.X2 - c.X1) + 1 : 1, across ? 1 : px(c.Y2 - c.Y1) + 1);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        w = line;
        break;
    }
    case ControlKind::Image: {
        auto* image = new QLabel(parent);
        const QPixmap picture(qs(c.Picture)); // the toolkit's pixmap cache decodes it once
        image->setPixmap(picture);
        // The size comes from the picture itself; the description's Width and Height are not used.
        image->setGeometry(px(c.Left), px(c.Top), picture.width(), picture.height());
        w = image;
        break;
    }
    }
    // Lines and images have set their own geometry above, and this would overwrite it.
    if (c.Kind != ControlKind::Line && c.Kind != ControlKind::Image)
        w->setGeometry(px(c.Left), px(c.Top), px(c.Width), px(c.Height));
    if (c.Font) {
        // Begins with the application font, so family and letter spacing carry over and only size
        // and underline change.
        QFont f = QApplication::font();
        f.setPointSizeF(c.Font->points);
        f.setUnderline(c.Font->underline);
        w->setFont(f);
    }
    if (c.ForeColor || c.BackColor)
        set_colours(w, c);
    w->setObjectName(qs(c.Name));
    return w;
}

} // namespace

void install_plain_look()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont f;
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setLetterSpacing(QFont::PercentageSpacing, 95.0);
    QApplication::setFont(f);
    // Must follow setStyle, since the palette is taken from the style now in force.
    QPalette p = QApplication::style()->standardPalette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    QApplication::setPalette(p);
}

PlainForm build_plain_form(const FormDescription& d)
{
    // CustomizeWindowHint drops the default decorations, so the window gets just the ones listed,
    // and no maximize button.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint;
    if (d.MinButton)
        flags |= Qt::WindowMinimizeButtonHint;
    PlainForm form;
    auto* window = new QWidget(nullptr, flags);
    form.window = window;
    // Closing this window, even as the last one, does not end the application.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowTitle(qs(d.Caption));
    const QSize client(px(d.ClientWidth), px(d.ClientHeight));
    if (d.BorderStyle == FormBorderStyle::FixedDialog)
        window->setFixedSize(client);
    else
        window->resize(client);
    if (d.StartUpPosition == StartUpPlacement::Manual) {
        window->move(px(d.ClientLeft), px(d.ClientTop));
    } else {
        const QRect area = window->screen()->geometry();
        // On a 1920x1080 screen at the origin the centre is (959, 539), so a 400x300 client goes
        // to (759, 389).
        window->move(area.center() - QPoint(client.width() / 2, client.height() / 2));
    }

    form.controls.assign(d.Controls.size(), nullptr);
    // Picture boxes come first because a control may be listed before its container. Each gets an
    // inner widget covering the area inside its border, and contained controls are placed relative
    // to that. A control's Container must therefore name a picture box of the same form; other
    // slots here stay null.
    std::vector<QWidget*> interiors(d.Controls.size(), nullptr);
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        if (d.Controls[i].Kind != ControlKind::PictureBox)
            continue;
        auto* frame = static_cast<QFrame*>(build_control(d.Controls[i], window));
        QPalette p = frame->palette();
        if (d.Controls[i].BackColor)
            p.setColor(QPalette::Window, colour(*d.Controls[i].BackColor));
        frame->setPalette(p);
        interiors[i] = new QWidget(frame);
        interiors[i]->setGeometry(frame->contentsRect());
        form.controls[i] = frame;
    }
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        const auto& c = d.Controls[i];
        if (c.Kind == ControlKind::PictureBox)
            continue;
        QWidget* parent = c.Container.empty() ? window : interiors[find_control(d, c.Container)];
        form.controls[i] = build_control(c, parent);
    }
    // Raising from last to first leaves the first control on top of its siblings. The decrement
    // inside the test keeps the unsigned index from wrapping, also for an empty list.
    for (ControlIndex i = d.Controls.size(); i-- > 0;)
        form.controls[i]->raise();

    std::vector<ControlIndex> order;
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (can_take_focus(d.Controls[i].Kind))
            order.push_back(i);
    // Tab order follows TabIndex, not list position: controls 0, 1, 2 with TabIndex 2, 0, 1 give
    // the order 1, 2, 0, linked as 1 to 2 and 2 to 0, with the first focus on control 1.
    std::ranges::sort(order, {}, [&](ControlIndex i) { return d.Controls[i].TabIndex; });
    for (std::size_t k = 1; k < order.size(); ++k)
        QWidget::setTabOrder(form.controls[order[k - 1]], form.controls[order[k]]);
    if (!order.empty())
        form.first_focus = form.controls[order.front()];
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        const auto& c = d.Controls[i];
        // QLabel treats '&' as a mnemonic marker only when it has a buddy. The buddy is the
        // control that next_focusable finds from the label's TabIndex; with none, the label is
        // left alone.
        if (c.Kind != ControlKind::Label || c.Caption.find('&') == std::string_view::npos)
            continue;
        if (const ControlIndex target = next_focusable(d, c.TabIndex); target != kNoControl)
            static_cast<QLabel*>(form.controls[i])->setBuddy(form.controls[target]);
    }
    if (!d.ShowInTaskbar)
        skip_taskbar(window);
    return form;
}

void show_plain_form(const PlainForm& form)
{
    form.window->show();
    form.window->raise();
    form.window->activateWindow();
    // Null when no control can take the focus.
    if (form.first_focus)
        form.first_focus->setFocus(Qt::OtherFocusReason);
}

} // namespace tarn::bench
