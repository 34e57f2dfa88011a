#pragma once

// What both runners need to hold the registry against the model: its states
// in the model's terms, and forms by name in failure reports.

#include "lifecycle_model.hpp"

#include "runtime/registry.hpp"

#include <string>

namespace tarn::model {

inline State mirror(FormState s)
{
    switch (s) {
    case FormState::NotLoaded: return State::NotLoaded;
    case FormState::Hidden: return State::Hidden;
    case FormState::Visible: return State::Visible;
    }
    return State::NotLoaded;
}

inline std::string form_name(FormId f) { return std::string(name_of(f)); }

} // namespace tarn::model
