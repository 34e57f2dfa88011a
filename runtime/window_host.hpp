#pragma once

#include "description.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// Opaque window handle. 0 is never a live window.
enum class WindowHandle : std::uint32_t { None = 0 };

// What a host reports back: one user event at a time, on the event-loop thread.
class HostEvents {
public:
    virtual void clicked(FormId form, ControlIndex control) = 0;
    virtual void close_requested(FormId form) = 0;

protected:
    ~HostEvents() = default;
};

// The narrow contract between the registry and whatever draws the windows.
// Controls are named by their index in the form's description.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    virtual void set_event_sink(HostEvents* sink) = 0;

    // Creates the window and its controls, hidden, at the described place.
    virtual WindowHandle realise(FormId form, const FormDescription& description) = 0;
    virtual void show(WindowHandle window) = 0;
    virtual void hide(WindowHandle window) = 0;
    virtual void raise_and_activate(WindowHandle window) = 0;
    virtual void destroy(WindowHandle window) = 0;

    virtual void set_focus(WindowHandle window, ControlIndex control) = 0;
    virtual void select_all(WindowHandle window, ControlIndex text_field) = 0;
    // The typed characters, never the mask, as UTF-8.
    virtual std::string text(WindowHandle window, ControlIndex text_field) = 0;
    // Empties a field and overwrites the memory that held its text, so a
    // password read from it does not outlive its use.
    virtual void clear_text(WindowHandle window, ControlIndex text_field) = 0;

    // Modal: returns once the operator dismisses it; no other window takes
    // input meanwhile.
    virtual void message_box(std::string_view text, std::string_view title) = 0;

    virtual void run_event_loop() = 0;
    virtual void quit() = 0;
};

} // namespace tarn
