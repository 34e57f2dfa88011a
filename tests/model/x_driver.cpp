/*
 * Queues real pointer, keyboard and activation input as closures and makes it only when send()
 * runs them in order, stopping at the first that fails. The geometry helpers at the end give the
 * global points that clicks and drags are aimed at.
 */
#include "x_driver.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace tarn::model {

namespace {

// What a taskbar sends: _NET_ACTIVE_WINDOW from a pager (source 2).
bool ask_to_activate(WId window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_NET_ACTIVE_WINDOW";
    // The length leaves out the terminating zero. The reply belongs to the caller, hence the free
    // once the atom is copied out.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(window);
    request.type = atom->atom;
    request.data.data32[0] = 2;
    request.data.data32[1] = XCB_CURRENT_TIME;
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Sent to the root window under these masks because that is where a window manager listens for
    // such requests.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    return true;
}

} // namespace

XGesture& XGesture::activate(const QWidget* window)
{
    // Taken now, so the queued step holds an id and no pointer to the widget.
    const WId id = window->winId();
    steps_.emplace_back(
        [id] { return ask_to_activate(id) && QTest::qWaitFor([id] { return x_active_window() == id; }, 5000); });
    return *this;
}

XGesture& XGesture::click(QPoint at)
{
    steps_.emplace_back([at] { return testing::x_click(at); });
    return *this;
}

// Pressed, moved in two steps so the window manager sees a drag, released.
XGesture& XGesture::drag(QPoint from, QPoint to)
{
    steps_.emplace_back([from, to] {
        return testing::x_move(from) && testing::x_button(true) && testing::x_move((from + to) / 2) &&
               testing::x_move(to) && testing::x_button(false);
    });
    return *this;
}

XGesture& XGesture::key(const QString& keys)
{
    steps_.emplace_back([keys] { return testing::x_key(keys); });
    return *this;
}

XGesture& XGesture::type(const QString& text)
{
    steps_.emplace_back([text] { return testing::x_type(text); });
    return *this;
}

bool XGesture::send()
{
    // Emptied before anything runs, so even a failed gesture is not replayed by the next send().
    std::vector<std::function<bool()>> steps;
    steps.swap(steps_);
    for (const auto& step : steps)
        if (!step())
            return false;
    return true;
}

QPoint centre_of(const QWidget* c)
{
    const QRect seen = c->visibleRegion().boundingRect();
    // A control with nothing visible falls back to its whole rectangle.
    return c->mapToGlobal((seen.isEmpty() ? c->rect() : seen).center());
}

QPoint close_box_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    // With the frame's top at 100 and the contents' at 124, y is 112, the middle of the title bar.
    return {frame.right() - 8, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

QPoint title_bar_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.left() + frame.width() / 3, frame.top() + (window->geometry().top() - frame.top()) / 2};
}

} // namespace tarn::model
