#include "x11.hpp"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tarn::qt {

namespace {

// xcb allocates its replies with malloc, so they must go back through free and not through delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

// The application object must exist by now. The connection stays the toolkit's and must not be
// closed here.
xcb_connection_t* x_connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr; // other platforms, such as offscreen, have none
}

// The atoms this file uses, in the order of their names below.
struct Atoms {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t state, skip_taskbar, supported, frame_extents, protocols, delete_window, active_window, take_focus,
        order_mark, wm_state;
};
constexpr const char* kAtomNames[] = {
    "_NET_WM_STATE",    "_NET_WM_STATE_SKIP_TASKBAR", "_NET_SUPPORTED", "_NET_FRAME_EXTENTS", "WM_PROTOCOLS",
    "WM_DELETE_WINDOW", "_NET_ACTIVE_WINDOW",         "WM_TAKE_FOCUS",  "_TARN_ORDER_MARK",   "WM_STATE"};

// Asked for once per connection, all in one round trip to the server.
const Atoms& atoms(xcb_connection_t* c)
{
    static Atoms known{};
    if (known.connection != c) {
        xcb_intern_atom_cookie_t cookies[std::size(kAtomNames)];
        // The zero asks the server to create a name that does not exist yet, so an atom is
        // obtained even when no manager has used it. All requests are sent before the first reply
        // is read; reading inside this loop would cost one wait per name.
        for (std::size_t i = 0; i < std::size(kAtomNames); ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
        xcb_atom_t found[std::size(kAtomNames)];
        for (std::size_t i = 0; i < std::size(kAtomNames); ++i) {
            XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
            // A failed lookup is stored as no atom and is not tried again on this connection.
            found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        known = {c, found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7], found[8], found[9]};
    }
    return known;
}

// The root of the first screen in the server's list; every root property and manager message here
// uses it.
xcb_window_t root_of(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// Reads the manager's list anew on each call, so a manager started or replaced while the program
// runs is noticed. The price is one round trip per call, and at most 1024 entries are looked at.
bool manager_supports(xcb_connection_t* c, xcb_atom_t wanted)
{
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root_of(c), atoms(c).supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // A property that is not set comes back with format 0, which counts as not supported.
    if (!reply || reply->format != 32)
        return false;
    const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 240 bytes are 60 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(list, list + count, wanted) != list + count;
}

std::optional<QMargins> read_frame_extents(xcb_connection_t* c, xcb_window_t window)
{
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atoms(c).frame_extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // Four 32-bit values make 16 bytes; a shorter or differently typed property is refused before
    // v[3] is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom. Any client may write them: a frame as wide
    // or as tall as the whole screen is not believed.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // The sums are made in 64 bits because 0xFFFFFFFF + 1 would wrap to 0 in 32 and pass. The
    // bound also keeps each value small enough for the int conversions below.
    if (std::uint64_t{v[0]} + v[1] >= screen->width_in_pixels || std::uint64_t{v[2]} + v[3] >= screen->height_in_pixels)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two change places: 1, 2, 20, 3 in the
    // property becomes QMargins(1, 20, 2, 3).
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

// Sends an event to the window manager, as ICCCM and EWMH have clients do:
// to the root, for whoever redirects or watches its children. An event
// goes on the wire as 32 bytes, whatever its own type's size.
template <typename Event>
void tell_the_manager(xcb_connection_t* c, const Event& event)
{
    static_assert(sizeof(Event) <= 32);
    std::array<char, 32> bytes{};
    std::memcpy(bytes.data(), &event, sizeof event);
    xcb_send_event(c, 0, root_of(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   bytes.data());
    xcb_flush(c);
}

} // namespace

std::optional<QMargins> announced_frame(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return std::nullopt;
    return read_frame_extents(c, static_cast<xcb_window_t>(window.winId()));
}

std::optional<unsigned long> placement_news_of(const QByteArray& event_type, void* message)
{
    if (event_type != "xcb_generic_event_t" || !message)
        return std::nullopt;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
    case XCB_MAP_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (m->event != m->window)
            return std::nullopt; // a child's, reported to its parent
        return m->window;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        xcb_connection_t* c = x_connection();
        if (c && p->atom == atoms(c).frame_extents)
            return p->window;
        return std::nullopt;
    }
    // The first exposure of a window mapped inside a frame that the manager
    // maps after it (Window Maker): only then is it viewable.
    case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t*>(e)->window;
    default: return std::nullopt;
    }
}

std::optional<QPoint> client_origin(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return std::nullopt;
    // Translates the window's own corner (0, 0) into root coordinates, which gives the place of
    // the client area without the manager's frame.
    XReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window.winId()), root_of(c), 0, 0), nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

// Empty means there is no connection or the manager does not keep this property; 0 means it does,
// but no window could be read from it. Callers must keep the two apart.
std::optional<unsigned long> manager_active_window()
{
    xcb_connection_t* c = x_connection();
    if (!c || !manager_supports(c, atoms(c).active_window))
        return std::nullopt;
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root_of(c), atoms(c).active_window, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::optional<unsigned long> x_input_focus()
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return std::nullopt;
    XReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // None and pointer-root are special values, not window ids, so they must not reach a
    // comparison with winId.
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return std::nullopt;
    return reply->focus;
}

// Sends our window a focus event like the server's own. It moves no keyboard focus, so it fits
// only a window that already has it. The mode and detail chosen are ones note_of accepts as a
// FocusIn.
void announce_input_focus(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    xcb_focus_in_event_t event{};
    event.response_type = XCB_FOCUS_IN;
    event.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    event.event = static_cast<xcb_window_t>(window.winId());
    event.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_send_event(c, 0, event.event, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

bool is_viewable(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return false;
    XReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window.winId())), nullptr));
    // Viewable requires every ancestor to be mapped too, so a window inside an unmapped frame does
    // not count. A failed query gives false.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

void mark_event_order(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    // Appending zero bytes leaves the value as it was but still makes the server report a property
    // change. The server handles one client's requests in order, so that report, seen as OrderMark
    // in note_of, follows the events caused by requests sent earlier.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()), atoms(c).order_mark,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
}

void withdraw(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_unmap_window(c, id);
    // The unmap alone says nothing to a manager that has not mapped the
    // window yet (ICCCM 4.1.4).
    xcb_unmap_notify_event_t notice{};
    notice.response_type = XCB_UNMAP_NOTIFY;
    notice.event = root_of(c);
    notice.window = id;
    tell_the_manager(c, notice);
}

bool manager_still_holds(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return false;
    const xcb_atom_t wm_state = atoms(c).wm_state;
    XReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, static_cast<xcb_window_t>(window.winId()), wm_state, wm_state, 0, 2), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    constexpr std::uint32_t kWithdrawnState = 0;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) != kWithdrawnState;
}

void set_input_focus(QWidget& window, std::uint32_t time)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    // The server ignores the request if the time is older than the last focus change, so a late
    // call cannot undo a newer one. If the window stops being viewable, the focus goes to its
    // nearest viewable ancestor.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window.winId()), time);
    xcb_flush(c);
}

namespace {

// The toolkit takes the pointer through the X input extension, whose
// events all carry the extension's number; asked for once per connection.
std::uint8_t xinput_opcode(xcb_connection_t* c)
{
    static xcb_connection_t* asked = nullptr;
    static std::uint8_t opcode = 0;
    if (asked != c) {
        static const char name[] = "XInputExtension";
        XReply<xcb_query_extension_reply_t> reply(
            xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr));
        // Extension numbers start at 128, so 0 matches no event when the extension is absent.
        opcode = reply && reply->present ? reply->major_opcode : 0;
        asked = c;
    }
    return opcode;
}

// The head every device event of the X input extension (version 2) shares.
struct XiDeviceEventHead {
    // Laid over the raw event, so the order and widths must stay: the fields before the time add
    // up to 12 bytes, where the event holds it.
    std::uint8_t response_type, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t event_type, device;
    std::uint32_t time;
};
// Key release is 3, between the first two, so the range test in note_of lets it through and it is
// noted as Key.
constexpr std::uint16_t kXiKeyPress = 2, kXiButtonPress = 4, kXiButtonRelease = 5;

} // namespace

std::optional<XEventNote> note_of(const QByteArray& event_type, void* message)
{
    if (event_type != "xcb_generic_event_t" || !message)
        return std::nullopt;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    switch (e->response_type & 0x7f) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // These four share their layout up to the time.
        const int kind = e->response_type & 0x7f;
        return XEventNote{.kind = kind == XCB_BUTTON_PRESS     ? XEventNote::Kind::ButtonPress
                                  : kind == XCB_BUTTON_RELEASE ? XEventNote::Kind::ButtonRelease
                                                               : XEventNote::Kind::Key,
                          .time = reinterpret_cast<const xcb_key_press_event_t*>(e)->time};
    }
    case XCB_CLIENT_MESSAGE: {
        // A manager's close request carries the time of the operator's
        // click or key that made it.
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        xcb_connection_t* c = x_connection();
        if (!c || m->format != 32)
            return std::nullopt;
        if (m->type == atoms(c).protocols && m->data.data32[0] == atoms(c).delete_window)
            return XEventNote{.kind = XEventNote::Kind::Dismissal, .time = m->data.data32[1]};
        // The toolkit takes a request to activate one of its windows, its
        // own included (they come back to it through the screen), as the
        // window being given the keyboard. A manager's offer of the keyboard
        // is noted with them: read for a hidden window it is as stale.
        if ((m->type == atoms(c).protocols && m->data.data32[0] == atoms(c).take_focus) ||
            m->type == atoms(c).active_window)
            return XEventNote{.kind = XEventNote::Kind::FocusOffer, .time = m->data.data32[1], .window = m->window};
        return std::nullopt;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        xcb_connection_t* c = x_connection();
        if (c && p->atom == atoms(c).active_window && p->window == root_of(c))
            return XEventNote{.kind = XEventNote::Kind::ActiveWindow, .time = p->time};
        if (c && p->atom == atoms(c).order_mark)
            return XEventNote{.kind = XEventNote::Kind::OrderMark, .time = p->time, .window = p->window};
        if (c && p->atom == atoms(c).wm_state)
            return XEventNote{.kind = XEventNote::Kind::ManagerState, .time = p->time, .window = p->window};
        return std::nullopt;
    }
    case XCB_FOCUS_IN: {
        const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
        if (f->mode == XCB_NOTIFY_MODE_GRAB || f->detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
            return std::nullopt; // a grab, or the pointer's window: not a change of keyboard
        return XEventNote{.kind = XEventNote::Kind::FocusIn, .window = f->event};
    }
    case XCB_MAP_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (m->event != m->window)
            return std::nullopt; // a child's, reported to its parent
        return XEventNote{.kind = XEventNote::Kind::Mapped, .window = m->window};
    }
    case XCB_GE_GENERIC: {
        const auto* xi = reinterpret_cast<const XiDeviceEventHead*>(e);
        xcb_connection_t* c = x_connection();
        if (!c || xi->extension != xinput_opcode(c) || xi->event_type < kXiKeyPress ||
            xi->event_type > kXiButtonRelease)
            return std::nullopt;
        return XEventNote{.kind = xi->event_type == kXiButtonPress     ? XEventNote::Kind::ButtonPress
                                  : xi->event_type == kXiButtonRelease ? XEventNote::Kind::ButtonRelease
                                                                       : XEventNote::Kind::Key,
                          .time = xi->time};
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

void ask_for_place(QWidget& window, QPoint client)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    const std::uint32_t xy[] = {static_cast<std::uint32_t>(client.x()), static_cast<std::uint32_t>(client.y())};
    xcb_configure_window(c, static_cast<xcb_window_t>(window.winId()), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, xy);
    xcb_flush(c);
}

bool on_x11() { return x_connection() != nullptr; }

void keep_off_taskbar(QWidget& window)
{
    xcb_connection_t* c = x_connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Set while the window is still unmapped; the toolkit keeps atoms it does
    // not manage itself when it maps the window.
    const Atoms& a = atoms(c);
    // Replacing writes a list of just this one state and drops states set earlier, so this belongs
    // right after the window is made, as realise does it.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, a.state, XCB_ATOM_ATOM, 32, 1, &a.skip_taskbar);
    xcb_flush(c);
}

bool x_display_reachable(const char* display)
{
    xcb_connection_t* c = xcb_connect(display, nullptr);
    // xcb_connect returns an object even when it fails, so the error code decides. It is read
    // before the disconnect, which frees the object and is needed after a failure too.
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c)
        xcb_disconnect(c);
    return ok;
}

} // namespace tarn::qt
