#pragma once

// The start-up window: a user name (never read) and the password that opens
// the console.

#include "build.hpp"

namespace tarn::forms {

namespace login_parts {

// Compares the typed password with the stored one; defined with the window's
// other code.
void check_login(StepContext& ctx);

inline constexpr EventAction kLogin[] = {Builtin(&check_login)};
inline constexpr EventAction kCancel[] = {Unload(FormId::frmLogin)};

// Every typed character shows as the mask.
constexpr ControlDescription password_box(Id id, Box b, int tab_index, char mask)
{
    ControlDescription c = text_box(id, b, tab_index);
    c.PasswordChar = mask;
    return c;
}

// Enter clicks it wherever the focus is, unless another button has it.
constexpr ControlDescription default_button(Id id, Box b, std::string_view caption, int tab_index, Reaction click)
{
    ControlDescription c = button(id, b, caption, tab_index, click);
    c.Default = true;
    return c;
}

// Escape clicks it.
constexpr ControlDescription cancel_button(Id id, Box b, std::string_view caption, int tab_index, Reaction click)
{
    ControlDescription c = button(id, b, caption, tab_index, click);
    c.Cancel = true;
    return c;
}

inline constexpr ControlDescription kControls[] = {
    label({"lblLabels", 0}, {105, 150, 1080, 270}, "&User Name:", 0),
    text_box("txtUserName", {1290, 135, 2325, 345}, 1),
    label({"lblLabels", 1}, {105, 540, 1080, 270}, "&Password:", 2),
    password_box("txtPassword", {1290, 525, 2325, 345}, 3, '*'),
    default_button("cmdOK", {480, 1020, 1140, 390}, "Login", 4, kLogin),
    cancel_button("cmdCancel", {2100, 1020, 1140, 390}, "Cancel", 5, kCancel),
};

} // namespace login_parts

inline constexpr FormDescription frmLogin{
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
    .Controls = login_parts::kControls,
};

} // namespace tarn::forms
