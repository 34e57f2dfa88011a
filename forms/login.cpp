// The start-up window: a user name (never read) and the password that opens
// the console.

#include "catalogue.hpp"
#include "runtime/password_verifier.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;

void check_login(StepContext& ctx);

constexpr EventAction kLogin[] = {Builtin(&check_login)};
constexpr EventAction kCancel[] = {Unload(FormId::frmLogin)};

constexpr ControlDescription kControls[] = {
    {.Name = "lblLabels", .Index = 0, .Kind = Label, .Left = 105, .Top = 150, .Width = 1080, .Height = 270,
     .Caption = "&User Name:", .TabIndex = 0},
    {.Name = "txtUserName", .Kind = TextBox, .Left = 1290, .Top = 135, .Width = 2325, .Height = 345, .TabIndex = 1},
    {.Name = "lblLabels", .Index = 1, .Kind = Label, .Left = 105, .Top = 540, .Width = 1080, .Height = 270,
     .Caption = "&Password:", .TabIndex = 2},
    {.Name = "txtPassword", .Kind = TextBox, .Left = 1290, .Top = 525, .Width = 2325, .Height = 345,
     .PasswordChar = '*', .TabIndex = 3},
    {.Name = "cmdOK", .Kind = CommandButton, .Left = 480, .Top = 1020, .Width = 1140, .Height = 390,
     .Caption = "Login", .Default = true, .TabIndex = 4, .Click = kLogin},
    {.Name = "cmdCancel", .Kind = CommandButton, .Left = 2100, .Top = 1020, .Width = 1140, .Height = 390,
     .Caption = "Cancel", .Cancel = true, .TabIndex = 5, .Click = kCancel},
};

} // namespace

extern const FormDescription frmLogin;
constexpr FormDescription frmLogin{
    .Name = FormId::frmLogin,
    .Caption = "TARN Login",
    .ClientLeft = 5925,
    .ClientTop = 4860,
    .ClientWidth = 3750,
    .ClientHeight = 1545,
    .BorderStyle = FormBorderStyle::FixedDialog,
    .MaxButton = false,
    .MinButton = false,
    .ShowInTaskbar = false,
    .Controls = kControls,
};
static_assert(is_well_formed(frmLogin));

namespace {

constexpr ControlIndex kPassword = find_control(frmLogin, "txtPassword");
static_assert(kPassword != kNoControl);

// Compares the typed password (never the user name) with the stored one.
// An accepted password is cleared from its field at once: the window stays
// loaded but hidden for the rest of the run, and nothing shows it again. A
// rejection leaves the window as it was, with the password selected so the
// next keystroke replaces it.
void check_login(StepContext& ctx)
{
    const TypedPassword typed(ctx.text(kPassword));
    const PasswordCheck result = ctx.check_password(typed.view());
    if (result.verdict == PasswordVerdict::Accepted) {
        ctx.clear_text(kPassword);
        ctx.hide(ctx.self());
        ctx.show(FormId::AlertSystem);
        return;
    }
    ctx.message_box(result.verdict == PasswordVerdict::Rejected ? "Invalid Password, try again!" : result.problem,
                    "Login");
    ctx.set_focus(kPassword);
    ctx.select_all(kPassword);
}

} // namespace

} // namespace tarn::forms
