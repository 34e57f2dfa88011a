// Placeholder until this group's windows are described.

#include "catalogue.hpp"

namespace tarn::forms {

extern const FormDescription frmRules;
constexpr FormDescription frmRules{.Name = FormId::frmRules, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmCommitQues;
constexpr FormDescription frmCommitQues{.Name = FormId::frmCommitQues, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmDeleteQues;
constexpr FormDescription frmDeleteQues{.Name = FormId::frmDeleteQues, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmCommit;
constexpr FormDescription frmCommit{.Name = FormId::frmCommit, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmDelete;
constexpr FormDescription frmDelete{.Name = FormId::frmDelete, .ClientWidth = 3000, .ClientHeight = 1500};

} // namespace tarn::forms
