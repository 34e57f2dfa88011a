// The login check: the one built-in step.

#include "catalogue.hpp"
#include "runtime/password_verifier.hpp"

namespace tarn::forms::login_parts {

namespace {

constexpr ControlIndex kPassword = find_control(frmLogin, "txtPassword");
static_assert(kPassword != kNoControl);

} // namespace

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

} // namespace tarn::forms::login_parts
