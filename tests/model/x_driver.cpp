#include "x_driver.hpp"

#include "host/x11.hpp"

#include <QGuiApplication>
#include <QProcess>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tarn::model {

namespace {

QString number(int v) { return QString::number(v); }

} // namespace

XGesture& XGesture::activate(const QWidget* window)
{
    args_ << "windowactivate"
          << "--sync" << number(static_cast<int>(window->winId()));
    return *this;
}

// xdotool's click sleeps 100 ms afterwards unless given a delay.
XGesture& XGesture::click(QPoint at)
{
    args_ << "mousemove" << number(at.x()) << number(at.y()) << "click"
          << "--delay"
          << "1"
          << "1";
    return *this;
}

// Pressed, moved in two steps so the window manager sees a drag, released.
XGesture& XGesture::drag(QPoint from, QPoint to)
{
    const QPoint middle = (from + to) / 2;
    args_ << "mousemove" << number(from.x()) << number(from.y()) << "mousedown"
          << "1"
          << "mousemove" << number(middle.x()) << number(middle.y()) << "mousemove" << number(to.x()) << number(to.y())
          << "mouseup"
          << "1";
    return *this;
}

// No --clearmodifiers: it reads the modifiers from the server and presses
// them again afterwards, and an earlier xdotool's Shift may not have been
// released yet when it looks, which left Alt+U arriving as a plain "u".
XGesture& XGesture::key(const QString& keys)
{
    args_ << "key" << keys;
    return *this;
}

XGesture& XGesture::type(const QString& text)
{
    args_ << "type"
          << "--delay"
          << "4" << text;
    return *this;
}

bool XGesture::send()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args_);
    args_.clear();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

WId x_input_focus() { return qt::x_input_focus().value_or(0); }

void drop_x_input_focus()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
    xcb_flush(x11->connection());
}

WId wm_active_window()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* c = x11->connection();
    // Asked for while waiting on the keyboard, so the atom is looked up once.
    static const xcb_atom_t active_atom = [c] {
        static const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t found = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(atom);
        return found;
    }();
    if (active_atom == XCB_ATOM_NONE)
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, active_atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    WId active = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return active;
}

QPoint centre_of(const QWidget* c)
{
    const QRect seen = c->visibleRegion().boundingRect();
    return c->mapToGlobal((seen.isEmpty() ? c->rect() : seen).center());
}

void switch_off_key_repeat()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(x11->connection(), XCB_KB_AUTO_REPEAT_MODE, &off);
    xcb_flush(x11->connection());
}

QPoint close_box_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.right() - 8, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

QPoint title_bar_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.left() + frame.width() / 3, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

} // namespace tarn::model
