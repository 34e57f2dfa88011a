#include "catalogue.hpp"
#include "forms.hpp"

#include <array>

namespace tarn::forms {

namespace {

constexpr std::array<const FormDescription*, kFormCount> kForms = {
    &frmLogin,      &AlertSystem,    &frmDeamon,     &frmTraceroute, &frmProbes,   &frmEscalation,
    &frmRules,      &frmAcks,        &frmAlert,      &frmMessage0,   &frmMessage1, &frmMessage2,
    &frmDetail0,    &frmDetail1,     &frmDetail2,    &frmStore,      &frmCommit,   &frmDelete,
    &frmProbes2,    &frmTraceroute2, &frmCommitQues, &frmDeleteQues, &frmExitQues,
};

} // namespace

std::span<const FormDescription* const> all() { return kForms; }

const FormDescription& description(FormId form) { return *kForms[slot(form)]; }

Reaction unload_all() { return kUnloadAll; }

FormRegistry::Config registry_config() { return {.forms = all(), .shutdown = unload_all()}; }

} // namespace tarn::forms
