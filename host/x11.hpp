#pragma once

#include <QMargins>
#include <QPoint>

#include <cstdint>
#include <optional>

class QByteArray;

class QWidget;

namespace tarn::qt {

// Whether the toolkit runs on an X server (not offscreen, say).
bool on_x11();

// Marks a window, before it is first mapped, so that taskbars leave it out.
// Does nothing off X11.
void keep_off_taskbar(QWidget& window);

// The frame the window manager puts round `window`, as it has announced it
// (_NET_FRAME_EXTENTS), read now; nothing off X11, or before the manager
// has announced one.
std::optional<QMargins> announced_frame(QWidget& window);

// The window whose place the X server has news of in an event handed to a
// native event filter: it has just been mapped (its own MapNotify, so after
// the manager has framed and placed it) or exposed, or the manager has just
// announced its frame. Nothing for any other event.
std::optional<unsigned long> placement_news_of(const QByteArray& event_type, void* message);

// Where the X server has the window's client area, in screen coordinates;
// nothing off X11. The toolkit's own idea can lag behind the window
// manager's last move.
std::optional<QPoint> client_origin(QWidget& window);

// Asks for the window's client area at `client`, in screen coordinates,
// whatever the toolkit believes its place to be: the X server puts a window
// that is not mapped there at once; for a mapped one the window manager
// decides. Does nothing off X11.
void ask_for_place(QWidget& window, QPoint client);

// The X window that has the keyboard as the X server holds it (not the
// toolkit's belief); nothing off X11, or when no window has it.
std::optional<unsigned long> x_input_focus();

// Tells the toolkit's own X connection that `window` has the keyboard, as
// the X server would on a focus change. For when the server's focus is
// already on the window but the toolkit missed the moment it got there.
void announce_input_focus(QWidget& window);

// Whether the window is mapped and all its ancestors too, so that it can be
// given the keyboard; false off X11.
bool is_viewable(QWidget& window);

// Gives `window` the keyboard as of `time` (0, X's CurrentTime, for now).
// ICCCM lets a client that holds the keyboard pass it among its own
// windows this way; the server ignores the request if the keyboard moved
// later than `time`. Does nothing off X11.
void set_input_focus(QWidget& window, std::uint32_t time);

// Takes a window the toolkit has hidden off the screen once more: unmaps it
// and tells the manager it is withdrawn, as ICCCM asks of a client and as
// the toolkit does on a hide. Does nothing off X11.
void withdraw(QWidget& window);

// Whether the window manager still marks the window as one it manages
// (WM_STATE Normal or Iconic): after a withdrawal, until the manager has
// let go of it. False off X11.
bool manager_still_holds(QWidget& window);

// Asks the server for an event on `window` (a property of ours appended
// nothing, as ICCCM does to learn the time) that reaches us after every
// event the server sent before this request: an OrderMark note. Does
// nothing off X11.
void mark_event_order(QWidget& window);

// The window the manager names active (_NET_ACTIVE_WINDOW, 0 for none);
// nothing when the manager does not keep that name, or off X11.
std::optional<unsigned long> manager_active_window();

// What the host's rules need to know of one event of the toolkit's X
// connection: an operator's key or button, with its X time, a window of
// ours that has just been given the keyboard or mapped, or the manager
// naming another window active.
struct XEventNote {
    // Dismissal is a manager's close request; FocusOffer a manager's offer
    // of the keyboard to a window, or a request to activate it; OrderMark
    // the answer to mark_event_order; Mapped a window of ours mapped;
    // ManagerState the manager's mark on a window (WM_STATE) changed.
    enum class Kind {
        Key,
        ButtonPress,
        ButtonRelease,
        Dismissal,
        FocusOffer,
        FocusIn,
        ActiveWindow,
        OrderMark,
        Mapped,
        ManagerState
    } kind;
    std::uint32_t time = 0;   // all but FocusIn and Mapped
    unsigned long window = 0; // FocusIn, FocusOffer, OrderMark, Mapped, ManagerState
};
// Reads an event handed to a native event filter; nothing for any other.
std::optional<XEventNote> note_of(const QByteArray& event_type, void* message);

// Whether an X server can be reached at $DISPLAY (or at `display` when not
// null), tried before the toolkit starts so a missing display gives a clear
// message instead of an abort.
bool x_display_reachable(const char* display);

} // namespace tarn::qt
