#pragma once

// Plays operator events on the real forms over the Qt host through real X
// input, each run of the application inside its own event loop, and
// compares the registry, Qt's windows and the model after every event.

#include "events.hpp"
#include "figures.hpp"
#include "shrink.hpp"

#include <functional>

namespace tarn::model {

// What the toolkit does besides the rules: a click focuses what it lands
// on, and a field reached by Tab or an access key has its text selected.
inline constexpr HostTraits kQtTraits{.click_takes_focus = true, .keyboard_focus_selects_text = true};

// `after_each` runs after each event has reached the host, before the
// comparison: a test uses it to disturb the X server as a window manager or
// another program might.
std::optional<Failure> play_on_qt_host(EventSource& source, Figures& figures,
                                       std::function<void(const Event&)> after_each = {});

} // namespace tarn::model
