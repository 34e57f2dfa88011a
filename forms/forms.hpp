#pragma once

#include "runtime/description.hpp"
#include "runtime/registry.hpp"

#include <span>

namespace tarn::forms {

// Every form's description, indexed by FormId.
std::span<const FormDescription* const> all();
const FormDescription& description(FormId form);

// The exit question's "Yes": unloads every form, itself first, then the rest
// by name.
Reaction unload_all();

// What the registry needs to run the application.
FormRegistry::Config registry_config();

} // namespace tarn::forms
