#include "x11.hpp"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>

namespace tarn::qt {

namespace {

xcb_atom_t atom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

xcb_intern_atom_cookie_t intern(xcb_connection_t* c, const char* name)
{
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

struct TaskbarAtoms {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t skip_taskbar = XCB_ATOM_NONE;
};

// Asked for once per connection, both in one round trip to the server.
const TaskbarAtoms& taskbar_atoms(xcb_connection_t* c)
{
    static TaskbarAtoms atoms;
    if (atoms.connection != c) {
        const auto state = intern(c, "_NET_WM_STATE");
        const auto skip_taskbar = intern(c, "_NET_WM_STATE_SKIP_TASKBAR");
        atoms = {.connection = c, .state = atom(c, state), .skip_taskbar = atom(c, skip_taskbar)};
    }
    return atoms;
}

} // namespace

void keep_off_taskbar(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) // other platforms, such as offscreen, have no X connection
        return;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Set while the window is still unmapped; the toolkit keeps atoms it does
    // not manage itself when it maps the window.
    const TaskbarAtoms& atoms = taskbar_atoms(c);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atoms.state, XCB_ATOM_ATOM, 32, 1, &atoms.skip_taskbar);
    xcb_flush(c);
}

bool x_display_reachable(const char* display)
{
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c)
        xcb_disconnect(c);
    return ok;
}

} // namespace tarn::qt
