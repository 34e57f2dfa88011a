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

struct Session {
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};

    FormState state(FormId f) const { return registry.state(f); }
    bool visible(FormId f) const { return registry.state(f) == FormState::Visible; }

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
