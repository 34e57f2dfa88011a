#pragma once

// A registry over the real forms on the recording host, with the password
// "quill" stored as the application stores it.

#include "common/test_password.hpp"
#include "runtime/recording_host.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tarn {

// Forms, states and steps by name in failure messages.
inline const char* state_name(FormState state)
{
    switch (state) {
    case FormState::NotLoaded: return "NotLoaded";
    case FormState::Hidden: return "Hidden";
    case FormState::Visible: return "Visible";
    }
    return "?";
}

inline void PrintTo(FormId form, std::ostream* os) { *os << name_of(form); }

inline void PrintTo(FormState state, std::ostream* os) { *os << state_name(state); }

inline void PrintTo(const EventAction& step, std::ostream* os)
{
    switch (step.op) {
    case Operation::Show: *os << "Show(" << name_of(step.form) << ")"; break;
    case Operation::Hide: *os << "Hide(" << name_of(step.form) << ")"; break;
    case Operation::Unload: *os << "Unload(" << name_of(step.form) << ")"; break;
    case Operation::Builtin: *os << "a built-in step"; break;
    }
}

} // namespace tarn

namespace tarn::testing {

inline ControlIndex control(FormId form, std::string_view name, int index = kNoIndex)
{
    return control_index(form, name, index);
}

// What the operator reads on a control: its caption without the access-key
// marks ("&Yes" reads "Yes", and "&&" is a plain "&").
inline std::string as_read(std::string_view caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        out += caption[i];
    }
    return out;
}

// The control of `form` that the operator would click for `caption`: the
// one label, button or check box that reads so. kNoControl when none does,
// or when more than one does and the operator could not tell them apart.
inline ControlIndex control_reading(FormId form, std::string_view caption)
{
    const FormDescription& d = forms::description(form);
    ControlIndex found = kNoControl;
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        const ControlDescription& c = d.Controls[i];
        const bool shows_caption =
            c.Kind == ControlKind::Label || c.Kind == ControlKind::CommandButton || c.Kind == ControlKind::CheckBox;
        if (!shows_caption || as_read(c.Caption) != caption)
            continue;
        if (found != kNoControl)
            return kNoControl;
        found = i;
    }
    return found;
}

// Clicks what reads `caption` in `form`, as the operator would: the tests of
// the reactions find their buttons and links this way, so a caption put on
// the wrong control fails them.
inline ::testing::AssertionResult press(RecordingHost& host, FormId form, std::string_view caption)
{
    const ControlIndex i = control_reading(form, caption);
    if (i == kNoControl)
        return ::testing::AssertionFailure() << name_of(form) << ": no single control reads \"" << caption << "\"";
    if (!host.click(form, i))
        return ::testing::AssertionFailure() << name_of(form) << ": \"" << caption << "\" cannot be clicked now";
    return ::testing::AssertionSuccess();
}

using ControlSet = std::set<std::pair<FormId, ControlIndex>>;

// Every control of `group` that has a reaction: what the reaction tests of a
// group of windows must press between them.
inline ControlSet reacting_controls(std::span<const FormId> group)
{
    ControlSet out;
    for (const FormId f : group)
        for (ControlIndex i = 0; i < forms::description(f).Controls.size(); ++i)
            if (!forms::description(f).Controls[i].Click.empty())
                out.emplace(f, i);
    return out;
}

// The made-up addresses and hosts name no real one: reserved example domains
// only.
inline bool reserved_domain(std::string_view host)
{
    for (std::string_view suffix : {".example", ".example.com", ".example.net", ".example.org"})
        if (host.ends_with(suffix))
            return true;
    return host == "example.com" || host == "example.net" || host == "example.org";
}

// Every form's state, by slot.
using States = std::array<FormState, kFormCount>;

struct Session {
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};

    ::testing::AssertionResult press(FormId form, std::string_view caption)
    {
        return testing::press(host, form, caption);
    }

    FormState state(FormId f) const { return registry.state(f); }
    bool visible(FormId f) const { return registry.state(f) == FormState::Visible; }
    States states() const
    {
        States out{};
        for (std::size_t i = 0; i < kFormCount; ++i)
            out[i] = registry.state(static_cast<FormId>(i));
        return out;
    }

    // How many times the host was asked to create the form's window.
    std::size_t realised(FormId f) const
    {
        std::size_t n = 0;
        for (const auto& c : host.calls_of(RecordingHost::CallKind::Realise))
            n += c.form == f ? 1 : 0;
        return n;
    }

    // Starts the application and logs in.
    void log_in()
    {
        registry.run();
        ASSERT_TRUE(host.type(FormId::frmLogin, "txtPassword", "quill"));
        ASSERT_TRUE(press(FormId::frmLogin, "Login"));
        ASSERT_TRUE(visible(FormId::AlertSystem));
    }
};

} // namespace tarn::testing
