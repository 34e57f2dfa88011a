// Placeholder until this group's windows are described.

#include "catalogue.hpp"

namespace tarn::forms {

extern const FormDescription frmProbes;
constexpr FormDescription frmProbes{.Name = FormId::frmProbes, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmProbes2;
constexpr FormDescription frmProbes2{.Name = FormId::frmProbes2, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmTraceroute;
constexpr FormDescription frmTraceroute{.Name = FormId::frmTraceroute, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmTraceroute2;
constexpr FormDescription frmTraceroute2{.Name = FormId::frmTraceroute2, .ClientWidth = 3000, .ClientHeight = 1500};

} // namespace tarn::forms
