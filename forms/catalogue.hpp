#pragma once

// The descriptions, defined as constants in one file per group of windows.

#include "runtime/description.hpp"

namespace tarn::forms {

// login
extern const FormDescription frmLogin;
// console
extern const FormDescription AlertSystem;
extern const FormDescription frmExitQues;
extern const std::span<const EventAction> kUnloadAll;
// attacks
extern const FormDescription frmAlert;
extern const FormDescription frmMessage0;
extern const FormDescription frmMessage1;
extern const FormDescription frmMessage2;
extern const FormDescription frmDetail0;
extern const FormDescription frmDetail1;
extern const FormDescription frmDetail2;
extern const FormDescription frmStore;
// rules
extern const FormDescription frmRules;
extern const FormDescription frmCommitQues;
extern const FormDescription frmDeleteQues;
extern const FormDescription frmCommit;
extern const FormDescription frmDelete;
// tools
extern const FormDescription frmProbes;
extern const FormDescription frmProbes2;
extern const FormDescription frmTraceroute;
extern const FormDescription frmTraceroute2;
// status
extern const FormDescription frmDeamon;
extern const FormDescription frmAcks;
extern const FormDescription frmEscalation;

} // namespace tarn::forms
