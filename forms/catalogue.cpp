/*
 * Hands out the compile-time catalogue and exit order: whole, one form at a time, or as the
 * registry's configuration.
 */
#include "catalogue.hpp"
#include "forms.hpp"

namespace tarn::forms {

std::span<const FormDescription* const> all() { return kCatalogue; }

const FormDescription& description(FormId form) { return *kCatalogue[slot(form)]; }

Reaction unload_all() { return kUnloadAll; }

FormRegistry::Config registry_config() { return {.forms = all(), .shutdown = unload_all()}; }

} // namespace tarn::forms
