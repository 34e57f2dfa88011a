// Placeholder until this group's windows are described.

#include "catalogue.hpp"

namespace tarn::forms {

extern const FormDescription frmAlert;
constexpr FormDescription frmAlert{.Name = FormId::frmAlert, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmMessage0;
constexpr FormDescription frmMessage0{.Name = FormId::frmMessage0, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmMessage1;
constexpr FormDescription frmMessage1{.Name = FormId::frmMessage1, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmMessage2;
constexpr FormDescription frmMessage2{.Name = FormId::frmMessage2, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmDetail0;
constexpr FormDescription frmDetail0{.Name = FormId::frmDetail0, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmDetail1;
constexpr FormDescription frmDetail1{.Name = FormId::frmDetail1, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmDetail2;
constexpr FormDescription frmDetail2{.Name = FormId::frmDetail2, .ClientWidth = 3000, .ClientHeight = 1500};
extern const FormDescription frmStore;
constexpr FormDescription frmStore{.Name = FormId::frmStore, .ClientWidth = 3000, .ClientHeight = 1500};

} // namespace tarn::forms
