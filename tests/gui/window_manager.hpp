#pragma once

// The window manager a GUI test runs under (scripts/with-x names it in
// TARN_WM), and what that manager does by its own documented policy that a
// test cannot expect otherwise. This is the one place such exceptions are
// made; every other expectation holds under every manager.

#include <QByteArray>
#include <QtGlobal>

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <string_view>

namespace tarn::testing {

// Kinds of input a manager has been measured to drop, by its own policy.
enum class DroppedInput : unsigned {
    None = 0,
    // The first click on a window that has just appeared.
    FirstClickOnANewWindow = 1,
    // The first close request (close box or Alt+F4) on a new window.
    FirstCloseOfANewWindow = 4,
    // A drag by the title bar begun within a moment of the window's
    // appearing.
    DragOfANewWindow = 8,
};
constexpr std::string_view name_of(DroppedInput kind)
{
    switch (kind) {
    case DroppedInput::FirstClickOnANewWindow: return "the first click on a new window";
    case DroppedInput::FirstCloseOfANewWindow: return "the first close request on a new window";
    case DroppedInput::DragOfANewWindow: return "a drag of a window that has just appeared";
    default: return "input";
    }
}

struct WindowManagerPolicy {
    std::string_view name;
    // What it drops, each measured (docs/decisions.md, "Window managers").
    DroppedInput drops_inputs = DroppedInput::None;
    constexpr bool drops(DroppedInput kind) const
    {
        return (static_cast<unsigned>(drops_inputs) & static_cast<unsigned>(kind)) != 0;
    }
    // A window whose title bar would start above the screen's top edge is
    // moved down until the whole title bar is on the screen.
    bool keeps_title_bar_on_screen = false;
    // How far the middle of the close box is from the right edge of the
    // frame, in pixels: each manager's stock theme draws it elsewhere.
    int close_box_from_right = 8;
    // A click on a window behind its modal box reaches the program, which
    // must then ignore it. Where false, the manager itself keeps the click
    // from the program (it activates the box instead).
    bool passes_clicks_behind_a_modal_box = true;
    // The manager's notice of where it put a message box (a synthetic
    // ConfigureNotify) gives the toolkit the place the X server has. Where
    // false, the toolkit's idea of the box's place never agrees with the
    // server's, so a test takes the server's and waits for nothing.
    bool tells_a_box_its_place = true;
};

inline constexpr std::array kWindowManagerPolicies{
    WindowManagerPolicy{.name = "openbox"},
    WindowManagerPolicy{.name = "mutter", .keeps_title_bar_on_screen = true, .close_box_from_right = 19},
    WindowManagerPolicy{.name = "kwin",
                        .drops_inputs = DroppedInput::FirstClickOnANewWindow,
                        .keeps_title_bar_on_screen = true,
                        .close_box_from_right = 20},
    WindowManagerPolicy{.name = "xfwm4", .keeps_title_bar_on_screen = true, .close_box_from_right = 16},
    WindowManagerPolicy{.name = "metacity", .keeps_title_bar_on_screen = true, .close_box_from_right = 23},
    WindowManagerPolicy{.name = "marco", .close_box_from_right = 13},
    WindowManagerPolicy{.name = "icewm", .close_box_from_right = 17, .tells_a_box_its_place = false},
    WindowManagerPolicy{.name = "fluxbox", .close_box_from_right = 10},
    // Cinnamon's manager ignores input on a window's frame for the first
    // 0.3 s or so after it framed the window: a drag by the title bar does
    // not move it (nor does a second one then), a click on the close box
    // does not close it. The same input a moment later does.
    WindowManagerPolicy{.name = "muffin",
                        .drops_inputs =
                            static_cast<DroppedInput>(static_cast<unsigned>(DroppedInput::FirstCloseOfANewWindow) |
                                                      static_cast<unsigned>(DroppedInput::DragOfANewWindow) |
                                                      static_cast<unsigned>(DroppedInput::FirstClickOnANewWindow)),
                        .keeps_title_bar_on_screen = true,
                        .close_box_from_right = 18},
    WindowManagerPolicy{.name = "gnome-wayland",
                        .keeps_title_bar_on_screen = true,
                        .close_box_from_right = 19,
                        .passes_clicks_behind_a_modal_box = false},
    WindowManagerPolicy{.name = "plasma-wayland",
                        .drops_inputs = DroppedInput::FirstCloseOfANewWindow,
                        .keeps_title_bar_on_screen = true,
                        .close_box_from_right = 20},
};

// The policy of the manager named in TARN_WM; openbox's when none is named.
inline const WindowManagerPolicy& window_manager()
{
    const QByteArray name = qgetenv("TARN_WM");
    for (const WindowManagerPolicy& p : kWindowManagerPolicies)
        if (p.name == std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
            return p;
    return kWindowManagerPolicies[0];
}

// Stops the window manager (its process group, which scripts/with-x names
// on an X server of its own) while it lives, so what the program does
// meanwhile happens before the manager can act on any of it. Not possible
// in a Wayland session, where the compositor runs the X server.
class ManagerStopped {
public:
    ManagerStopped() : group_(qEnvironmentVariableIntValue("TARN_WM_GROUP"))
    {
        if (group_ > 0 && ::kill(-group_, SIGSTOP) != 0)
            group_ = 0;
    }
    ~ManagerStopped()
    {
        if (group_ > 0)
            ::kill(-group_, SIGCONT);
    }
    ManagerStopped(const ManagerStopped&) = delete;
    ManagerStopped& operator=(const ManagerStopped&) = delete;
    bool stopped() const { return group_ > 0; }

private:
    pid_t group_;
};

} // namespace tarn::testing
