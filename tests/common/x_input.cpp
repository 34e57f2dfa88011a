#include "x_input.hpp"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tarn::testing {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t root_of(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// The server has handled everything sent before this returns.
void round_trip(xcb_connection_t* c)
{
    XReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// In a Wayland session the X server is the compositor's Xwayland, and input
// made there with XTEST never reaches the compositor, which runs the title
// bars, the close boxes and the shortcuts. There the session's own input
// tool (scripts/with-x puts it on the PATH as compositor-input) makes it
// through the compositor instead, one call an input.
bool in_a_wayland_session() { return qEnvironmentVariableIsSet("WAYLAND_DISPLAY"); }

bool through_the_compositor(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral("compositor-input"), args);
    if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 30000)) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (xcb_connection_t* c = connection())
        round_trip(c);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

using Keysym = std::uint32_t;

// The names the tests use, with their keysyms.
struct NamedKey {
    std::string_view name;
    Keysym keysym;
};
constexpr NamedKey kNamedKeys[] = {
    {"Return", 0xff0d}, {"Escape", 0xff1b}, {"Tab", 0xff09},   {"space", 0x20},     {"BackSpace", 0xff08},
    {"Delete", 0xffff}, {"Home", 0xff50},   {"End", 0xff57},   {"Left", 0xff51},    {"Up", 0xff52},
    {"Right", 0xff53},  {"Down", 0xff54},   {"shift", 0xffe1}, {"ctrl", 0xffe3},    {"alt", 0xffe9},
    {"super", 0xffeb},  {"F1", 0xffbe},     {"F2", 0xffbf},    {"F3", 0xffc0},      {"F4", 0xffc1},
    {"F5", 0xffc2},     {"F6", 0xffc3},     {"F7", 0xffc4},    {"F8", 0xffc5},      {"F9", 0xffc6},
    {"F10", 0xffc7},    {"F11", 0xffc8},    {"F12", 0xffc9},   {"Shift_L", 0xffe1}, {"Alt_L", 0xffe9},
};
constexpr Keysym kShift = 0xffe1;
constexpr int kChordGapMs = 12;

// Where a keysym sits on the keyboard: its key and whether Shift is needed.
struct Place {
    xcb_keycode_t key;
    bool shifted;
};

// The server's keyboard map, read once per connection.
class KeyMap {
public:
    explicit KeyMap(xcb_connection_t* c)
    {
        const xcb_setup_t* setup = xcb_get_setup(c);
        first_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        XReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, first_, static_cast<std::uint8_t>(count)), nullptr));
        if (!map)
            return;
        per_key_ = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map.get()));
    }

    std::optional<Place> find(Keysym wanted) const
    {
        if (per_key_ == 0)
            return std::nullopt;
        for (std::size_t k = 0; k * per_key_ < syms_.size(); ++k)
            for (std::size_t column = 0; column < 2 && column < per_key_; ++column)
                if (syms_[k * per_key_ + column] == wanted)
                    return Place{static_cast<xcb_keycode_t>(first_ + k), column == 1};
        return std::nullopt;
    }

private:
    xcb_keycode_t first_ = 0;
    std::size_t per_key_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

const KeyMap& key_map(xcb_connection_t* c)
{
    static xcb_connection_t* read_for = nullptr;
    static std::optional<KeyMap> map;
    if (read_for != c) {
        map.emplace(c);
        read_for = c;
    }
    return *map;
}

std::optional<Keysym> keysym_named(std::string_view name)
{
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name)
            return k.keysym;
    if (name.size() == 1 && name[0] >= 0x20 && name[0] < 0x7f)
        return static_cast<Keysym>(static_cast<unsigned char>(name[0]));
    return std::nullopt;
}

void fake_key(xcb_connection_t* c, xcb_keycode_t key, bool down)
{
    xcb_test_fake_input(c, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    round_trip(c);
}

// Presses the keys in order and releases them in reverse.
bool press_chord(xcb_connection_t* c, const std::vector<Keysym>& chord)
{
    std::vector<xcb_keycode_t> keys;
    for (const Keysym s : chord) {
        const std::optional<Place> place = key_map(c).find(s);
        if (!place)
            return false;
        if (place->shifted && s != kShift)
            if (const std::optional<Place> shift = key_map(c).find(kShift))
                keys.push_back(shift->key);
        keys.push_back(place->key);
    }
    // A chord is pressed at a hand's pace: a window manager's shortcut is
    // read against the modifiers it has seen, which it learns from events
    // of its own a moment after the server changed them.
    const auto between = [&] {
        if (keys.size() > 1)
            QTest::qWait(kChordGapMs);
    };
    for (const xcb_keycode_t k : keys) {
        fake_key(c, k, true);
        between();
    }
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        fake_key(c, *k, false);
        between();
    }
    return true;
}

xcb_atom_t atom_named(xcb_connection_t* c, std::string_view name)
{
    XReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Counts the key presses and button releases the server delivers to this
// process, core or through the input extension (whose device events say
// their kind at the same place). Of the extension's events only those of a
// master device count: the toolkit acts on those alone, and the server also
// sends the same input as the physical (slave) device's own event, even when
// a manager has taken the master's for itself (mutter, on a click that
// focuses a window).
class DeliveryCounter final : public QAbstractNativeEventFilter {
public:
    DeliveryCounter() { qApp->installNativeEventFilter(this); }
    int releases = 0;
    int inputs = 0;
    xcb_window_t last_release_window = XCB_NONE;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const int kind = e->response_type & 0x7f;
        constexpr int kXiKeyPress = 2, kXiButtonRelease = 5;
        const int xi = kind == XCB_GE_GENERIC ? reinterpret_cast<const xcb_ge_generic_event_t*>(e)->event_type : 0;
        if (xi && !from_a_master_device(e))
            return false;
        if (kind == XCB_BUTTON_RELEASE || xi == kXiButtonRelease) {
            // The window the release was sent to: the core event has it
            // after its time and root, the extension's after its detail
            // and root.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(e);
            std::memcpy(&last_release_window, bytes + (xi ? 24 : 12), sizeof last_release_window);
            ++releases;
            ++inputs;

        } else if (kind == XCB_KEY_PRESS || xi == kXiKeyPress) {
            ++inputs;
        }
        return false;
    }

private:
    // A master device's event names the master and, as its source, the
    // physical device; a slave's names that device twice.
    static bool from_a_master_device(const xcb_generic_event_t* e)
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(e);
        std::uint16_t device = 0;
        std::uint16_t source = 0;
        std::memcpy(&device, bytes + 10, sizeof device);
        std::memcpy(&source, bytes + 56, sizeof source);
        return device != source;
    }
};

DeliveryCounter& delivered()
{
    static DeliveryCounter counter;
    return counter;
}

} // namespace

bool x_input_available()
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    return xtest && xtest->present;
}

bool x_key(std::string_view chord)
{
    if (in_a_wayland_session())
        return through_the_compositor({"key", QString::fromUtf8(chord.data(), qsizetype(chord.size()))});
    xcb_connection_t* c = connection();
    if (!c || chord.empty())
        return false;
    std::vector<Keysym> keys;
    std::size_t from = 0;
    while (from <= chord.size()) {
        std::size_t plus = chord.find('+', from);
        // A "+" of its own, or at the end, is the plus key itself.
        if (plus == from)
            plus = chord.find('+', from + 1);
        const std::string_view name = chord.substr(from, plus == std::string_view::npos ? plus : plus - from);
        const std::optional<Keysym> s = keysym_named(name);
        if (!s)
            return false;
        keys.push_back(*s);
        if (plus == std::string_view::npos)
            break;
        from = plus + 1;
    }
    return press_chord(c, keys);
}

namespace {

bool hold_key(std::string_view name, bool down)
{
    if (in_a_wayland_session())
        return through_the_compositor(
            {down ? "keydown" : "keyup", QString::fromUtf8(name.data(), qsizetype(name.size()))});
    xcb_connection_t* c = connection();
    const std::optional<Keysym> s = keysym_named(name);
    if (!c || !s)
        return false;
    const std::optional<Place> place = key_map(c).find(*s);
    if (!place || place->shifted)
        return false;
    fake_key(c, place->key, down);
    return true;
}

} // namespace

bool x_key_down(std::string_view key) { return hold_key(key, true); }
bool x_key_up(std::string_view key) { return hold_key(key, false); }

bool x_type(std::string_view text)
{
    if (in_a_wayland_session())
        return through_the_compositor({"type", QString::fromUtf8(text.data(), qsizetype(text.size()))});
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    for (const char ch : text)
        if (!press_chord(c, {static_cast<Keysym>(static_cast<unsigned char>(ch))}))
            return false;
    return true;
}

bool x_move(QPoint global)
{
    if (in_a_wayland_session())
        return through_the_compositor({"mousemove", QString::number(global.x()), QString::number(global.y())});
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_of(c), static_cast<std::int16_t>(global.x()),
                        static_cast<std::int16_t>(global.y()), 0);
    round_trip(c);
    return true;
}

bool x_button(bool down, int button)
{
    if (in_a_wayland_session())
        return through_the_compositor({down ? "mousedown" : "mouseup", QString::number(button)});
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    round_trip(c);
    return true;
}

namespace {

constexpr int kPointerPatienceMs = 5000;

// Whether the X server has the pointer at `global`, waiting a moment; says
// where it has it instead when it does not.
bool pointer_reached(QPoint global)
{
    xcb_connection_t* c = connection();
    QPoint last(-1, -1);
    const bool reached = c && QTest::qWaitFor(
                                  [&] {
                                      XReply<xcb_query_pointer_reply_t> at(
                                          xcb_query_pointer_reply(c, xcb_query_pointer(c, root_of(c)), nullptr));
                                      if (at)
                                          last = QPoint(at->root_x, at->root_y);
                                      return last == global;
                                  },
                                  kPointerPatienceMs);
    if (!reached)
        qInfo("the X server has the pointer at (%d, %d), not at (%d, %d), after %d ms", last.x(), last.y(), global.x(),
              global.y(), kPointerPatienceMs);
    return reached;
}

} // namespace

bool x_click(QPoint global, int button)
{
    // mutter applies a move and the press that follows in their order, but
    // tells Xwayland of the move only once it has found the window under
    // the pointer, and a press made before goes where the pointer was. A
    // hand stops before it clicks: on a window of ours, the press waits
    // until Xwayland has the pointer there. (On a title bar it cannot: a
    // compositor that draws them itself, as kwin does, never shows Xwayland
    // the pointer on one.)
    if (in_a_wayland_session())
        return x_move(global) && (!QGuiApplication::topLevelAt(global) || pointer_reached(global)) &&
               through_the_compositor({"click", QString::number(button)});
    return x_move(global) && x_button(true, button) && x_button(false, button);
}

bool x_click_delivered(QPoint global, WId window)
{
    const int before = delivered().releases;
    return x_click(global) && QTest::qWaitFor(
                                  [before, window] {
                                      return delivered().releases > before &&
                                             delivered().last_release_window == static_cast<xcb_window_t>(window);
                                  },
                                  5000);
}

int x_inputs_delivered() { return delivered().inputs; }

bool x_pointer_grabbed_elsewhere()
{
    xcb_connection_t* c = connection();
    if (!c || in_a_wayland_session())
        return false;
    XReply<xcb_grab_pointer_reply_t> grab(
        xcb_grab_pointer_reply(c,
                               xcb_grab_pointer(c, 0, root_of(c), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        round_trip(c);
        return false;
    }
    return grab && grab->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

namespace {

// Sees a client message of one type reach one window.
class MessageWatch final : public QAbstractNativeEventFilter {
public:
    MessageWatch(xcb_window_t window, xcb_atom_t type) : window_(window), type_(type)
    {
        qApp->installNativeEventFilter(this);
    }
    ~MessageWatch() override { qApp->removeNativeEventFilter(this); }
    MessageWatch(const MessageWatch&) = delete;
    MessageWatch& operator=(const MessageWatch&) = delete;
    bool seen = false;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        const auto* e = static_cast<const xcb_client_message_event_t*>(message);
        // Taken here: the toolkit would warn of a message it does not know.
        if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && e->window == window_ &&
            e->type == type_)
            seen = true;
        return seen;
    }

private:
    xcb_window_t window_;
    xcb_atom_t type_;
};

xcb_client_message_event_t client_message(xcb_window_t window, xcb_atom_t type, xcb_atom_t first)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    m.data.data32[0] = first;
    return m;
}

// Who asks for an activation, as _NET_ACTIVE_WINDOW names it.
enum class Asker : std::uint32_t { Application = 1, Pager = 2 };

// The request to activate `window`, with no time of an input of its own.
xcb_client_message_event_t activation_request(xcb_connection_t* c, xcb_window_t window, Asker asker)
{
    xcb_client_message_event_t m =
        client_message(window, atom_named(c, "_NET_ACTIVE_WINDOW"), static_cast<std::uint32_t>(asker));
    m.data.data32[1] = XCB_CURRENT_TIME;
    return m;
}

// Waits until the program has handled the events sent to `w` so far: it
// handles them in order, so once it has a marker sent after them, it has
// handled them.
bool handled(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_client_message_event_t marker = client_message(w, atom_named(c, "TARN_TEST_MARKER"), 0);
    MessageWatch watch(w, marker.type);
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&marker));
    round_trip(c);
    return QTest::qWaitFor([&] { return watch.seen; }, 5000);
}

// A focus-in or focus-out event (`kind`) for `w`, as the server sends one
// when the keyboard moves between top-level windows.
void send_focus_event(xcb_connection_t* c, xcb_window_t w, std::uint8_t kind)
{
    xcb_focus_in_event_t focus{};
    focus.response_type = kind;
    focus.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    focus.event = w;
    focus.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&focus));
}

} // namespace

bool x_offer_the_keyboard_late(WId window, LateOffer offer)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto w = static_cast<xcb_window_t>(window);
    if (offer == LateOffer::FocusEvent) {
        send_focus_event(c, w, XCB_FOCUS_IN);
    } else {
        const xcb_client_message_event_t request = activation_request(c, w, Asker::Application);
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    }
    return handled(c, w);
}

bool x_say_the_keyboard_left(WId window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const auto w = static_cast<xcb_window_t>(window);
    send_focus_event(c, w, XCB_FOCUS_OUT);
    return handled(c, w);
}

WId x_input_focus()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    XReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return 0;
    return reply->focus;
}

std::vector<int> x_keys_held()
{
    std::vector<int> held;
    xcb_connection_t* c = connection();
    if (!c)
        return held;
    XReply<xcb_query_keymap_reply_t> map(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!map)
        return held;
    for (int key = 0; key < 256; ++key)
        if (map->keys[key / 8] & (1u << (key % 8)))
            held.push_back(key);
    return held;
}

void x_drop_input_focus()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_NONE, XCB_CURRENT_TIME);
    round_trip(c);
}

bool x_give_the_keyboard_to(WId window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window), XCB_CURRENT_TIME);
    round_trip(c);
    return x_input_focus() == window;
}

bool x_map_as_another_client(WId window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool connected = xcb_connection_has_error(c) == 0;
    if (connected) {
        xcb_map_window(c, static_cast<xcb_window_t>(window));
        round_trip(c);
    }
    xcb_disconnect(c);
    return connected;
}

WId x_active_window()
{
    xcb_connection_t* c = connection();
    if (!c)
        return 0;
    // Asked for while waiting on the keyboard, so the atom is looked up once.
    static xcb_connection_t* asked = nullptr;
    static xcb_atom_t active_atom = XCB_ATOM_NONE;
    if (asked != c) {
        active_atom = atom_named(c, "_NET_ACTIVE_WINDOW");
        asked = c;
    }
    if (active_atom == XCB_ATOM_NONE)
        return 0;
    XReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root_of(c), active_atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool x_ask_to_activate(WId window)
{
    xcb_connection_t* c = connection();
    if (!c)
        return false;
    const xcb_client_message_event_t request = activation_request(c, static_cast<xcb_window_t>(window), Asker::Pager);
    if (request.type == XCB_ATOM_NONE)
        return false;
    xcb_send_event(c, 0, root_of(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    return true;
}

void x_switch_off_key_repeat()
{
    xcb_connection_t* c = connection();
    if (!c)
        return;
    const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF;
    xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &off);
    round_trip(c);
}

} // namespace tarn::testing
