#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tarn {

// The 23 forms, in slot order; the first is the start-up form. Reaction steps
// name their target with this enum, so a step aimed at a form that does not
// exist is a compile error.
enum class FormId : std::size_t {
    frmLogin,
    AlertSystem,
    frmDeamon,
    frmTraceroute,
    frmProbes,
    frmEscalation,
    frmRules,
    frmAcks,
    frmAlert,
    frmMessage0,
    frmMessage1,
    frmMessage2,
    frmDetail0,
    frmDetail1,
    frmDetail2,
    frmStore,
    frmCommit,
    frmDelete,
    frmProbes2,
    frmTraceroute2,
    frmCommitQues,
    frmDeleteQues,
    frmExitQues,
};

inline constexpr std::size_t kFormCount = 23;

constexpr std::size_t slot(FormId id) { return static_cast<std::size_t>(id); }

inline constexpr std::array<std::string_view, kFormCount> kFormNames = {
    "frmLogin",   "AlertSystem",    "frmDeamon",     "frmTraceroute", "frmProbes",   "frmEscalation",
    "frmRules",   "frmAcks",        "frmAlert",      "frmMessage0",   "frmMessage1", "frmMessage2",
    "frmDetail0", "frmDetail1",     "frmDetail2",    "frmStore",      "frmCommit",   "frmDelete",
    "frmProbes2", "frmTraceroute2", "frmCommitQues", "frmDeleteQues", "frmExitQues",
};

constexpr std::string_view name_of(FormId id) { return kFormNames[slot(id)]; }

static_assert(slot(FormId::frmExitQues) + 1 == kFormCount);

} // namespace tarn
