#pragma once

// The window manager a GUI test runs under (scripts/with-x names it in
// TARN_WM), and what that manager does by its own documented policy that a
// test cannot expect otherwise. This is the one place such exceptions are
// made; every other expectation holds under every manager.

#include <QByteArray>

#include <array>
#include <string_view>

namespace tarn::testing {

struct WindowManagerPolicy {
    std::string_view name;
    // A window whose title bar would start above the screen's top edge is
    // moved down until the whole title bar is on the screen.
    bool keeps_title_bar_on_screen = false;
    // How far the middle of the close box is from the right edge of the
    // frame, in pixels: each manager's stock theme draws it elsewhere.
    int close_box_from_right = 8;
};

inline constexpr std::array kWindowManagerPolicies{
    WindowManagerPolicy{.name = "openbox"},
    WindowManagerPolicy{.name = "mutter", .keeps_title_bar_on_screen = true, .close_box_from_right = 19},
    WindowManagerPolicy{.name = "kwin", .keeps_title_bar_on_screen = true, .close_box_from_right = 20},
    WindowManagerPolicy{.name = "xfwm4", .keeps_title_bar_on_screen = true, .close_box_from_right = 16},
    WindowManagerPolicy{.name = "metacity", .keeps_title_bar_on_screen = true, .close_box_from_right = 23},
    WindowManagerPolicy{.name = "marco", .close_box_from_right = 13},
    WindowManagerPolicy{.name = "icewm", .close_box_from_right = 17},
    WindowManagerPolicy{.name = "fluxbox", .close_box_from_right = 10},
    WindowManagerPolicy{.name = "gnome-wayland", .keeps_title_bar_on_screen = true, .close_box_from_right = 19},
    WindowManagerPolicy{.name = "plasma-wayland", .keeps_title_bar_on_screen = true, .close_box_from_right = 20},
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

} // namespace tarn::testing
