#pragma once

// "quill" stored as the application stores it, at libsodium's minimum cost so
// tests stay fast under sanitizers and valgrind.

#include "app/password_hash.hpp"
#include "forms/forms.hpp"

#include <string>

namespace tarn::testing {

inline const std::string& quill_hash()
{
    static const std::string hash = hash_password("quill", HashCost::Minimum).value();
    return hash;
}

inline ControlIndex control_index(FormId form, std::string_view name, int index = kNoIndex)
{
    return find_control(forms::description(form), name, index);
}

} // namespace tarn::testing
