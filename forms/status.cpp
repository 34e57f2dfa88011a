// Placeholder until this group's windows are described.

#include "catalogue.hpp"

namespace tarn::forms {

extern const FormDescription frmDeamon;
constexpr FormDescription frmDeamon{.Name = FormId::frmDeamon, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmAcks;
constexpr FormDescription frmAcks{.Name = FormId::frmAcks, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmEscalation;
constexpr FormDescription frmEscalation{.Name = FormId::frmEscalation, .ClientWidth = 3000, .ClientHeight = 1500};

} // namespace tarn::forms
