#pragma once

#include "description.hpp"
#include "password_verifier.hpp"
#include "window_host.hpp"

#include <array>
#include <span>

namespace tarn {

enum class FormState : std::uint8_t { NotLoaded, Hidden, Visible };

// Owns one slot per form, loads forms from their descriptions when first
// needed, runs reactions and decides when the application ends.
class FormRegistry final : public HostEvents {
public:
    struct Config {
        std::span<const FormDescription* const> forms; // one per FormId, in slot order
        Reaction shutdown;                             // how to unload everything, in order
    };

    FormRegistry(WindowHost& host, PasswordVerifier& passwords, Config config);
    FormRegistry(const FormRegistry&) = delete;
    FormRegistry& operator=(const FormRegistry&) = delete;
    ~FormRegistry();

    // Shows the start-up form and runs the host's event loop until the end.
    void run();

    void show(FormId form);
    void hide(FormId form);
    void unload(FormId form);
    // Runs a reaction's steps in order, each to completion; `self` is the
    // form that owns the control.
    void perform(FormId self, Reaction steps);

    FormState state(FormId form) const { return slots_[slot(form)].state; }
    int loaded_count() const { return loaded_; }
    bool ended() const { return ended_; }
    WindowHandle handle(FormId form) const { return slots_[slot(form)].handle; }
    const FormDescription& description(FormId form) const { return *slots_[slot(form)].description; }

    void clicked(FormId form, ControlIndex control) override;
    void close_requested(FormId form) override;

private:
    class Steps;

    struct Slot {
        const FormDescription* description = nullptr;
        FormState state = FormState::NotLoaded;
        WindowHandle handle = WindowHandle::None;
        bool displayed = false; // shown at least once since the last load
    };

    void load(Slot& s, FormId form);
    void end_if_done();
    bool any_visible() const;

    WindowHost& host_;
    PasswordVerifier& passwords_;
    Reaction shutdown_;
    std::array<Slot, kFormCount> slots_{};
    int loaded_ = 0;
    int depth_ = 0; // reactions in progress; the end check waits for zero
    bool ended_ = false;
};

} // namespace tarn
