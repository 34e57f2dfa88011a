#pragma once

// A registry over the real forms on the recording host, with the password
// "quill" stored as the application stores it.

#include "common/test_password.hpp"
#include "runtime/recording_host.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace tarn::testing {

inline ControlIndex control(FormId form, std::string_view name, int index = kNoIndex)
{
    return control_index(form, name, index);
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

struct Session {
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};

    FormState state(FormId f) const { return registry.state(f); }
    bool visible(FormId f) const { return registry.state(f) == FormState::Visible; }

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
        ASSERT_TRUE(host.click(FormId::frmLogin, "cmdOK"));
        ASSERT_TRUE(visible(FormId::AlertSystem));
    }
};

} // namespace tarn::testing
