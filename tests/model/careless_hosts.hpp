#pragma once

// Hosts with the slips a careless implementation makes, put between the
// registry and a recording host, to show that the model test notices them
// and shrinks what it finds.

#include "runtime/recording_host.hpp"

#include <map>
#include <memory>
#include <set>

namespace tarn::model {

enum class Carelessness {
    None,
    ForgetsFocusWhenHidden, // a hidden window comes back with no focus
    KeepsUnloadedWindows,   // "destroying" only hides the window
    ResetsFocusOnEveryShow, // every display puts the focus on the first control
};

class CarelessHost final : public WindowHost {
public:
    CarelessHost(Carelessness how, RecordingHost& inner) : how_(how), inner_(inner) {}

    void set_event_sink(HostEvents* sink) override { inner_.set_event_sink(sink); }
    WindowHandle realise(FormId form, const FormDescription& description) override
    {
        const WindowHandle h = inner_.realise(form, description);
        descriptions_[h] = &description;
        return h;
    }
    void show(WindowHandle w) override
    {
        inner_.show(w);
        if (how_ == Carelessness::ResetsFocusOnEveryShow && !shown_.insert(w).second)
            inner_.set_focus(w, first_focusable(*descriptions_[w]));
    }
    void hide(WindowHandle w) override
    {
        inner_.hide(w);
        if (how_ == Carelessness::ForgetsFocusWhenHidden)
            inner_.set_focus(w, kNoControl);
    }
    void raise_and_activate(WindowHandle w) override { inner_.raise_and_activate(w); }
    void destroy(WindowHandle w) override
    {
        if (how_ == Carelessness::KeepsUnloadedWindows)
            inner_.hide(w);
        else
            inner_.destroy(w);
    }
    void set_focus(WindowHandle w, ControlIndex c) override { inner_.set_focus(w, c); }
    void select_all(WindowHandle w, ControlIndex c) override { inner_.select_all(w, c); }
    std::string text(WindowHandle w, ControlIndex c) override { return inner_.text(w, c); }
    void clear_text(WindowHandle w, ControlIndex c) override { inner_.clear_text(w, c); }
    void message_box(std::string_view text, std::string_view title) override { inner_.message_box(text, title); }
    void run_event_loop() override { inner_.run_event_loop(); }
    void quit() override { inner_.quit(); }

private:
    Carelessness how_;
    RecordingHost& inner_;
    std::map<WindowHandle, const FormDescription*> descriptions_;
    std::set<WindowHandle> shown_;
};

inline std::unique_ptr<WindowHost> careless_host(Carelessness how, RecordingHost& inner)
{
    return how == Carelessness::None ? nullptr : std::make_unique<CarelessHost>(how, inner);
}

} // namespace tarn::model
