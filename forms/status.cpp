// Three read-only windows: the alert daemon's feed, the spam wall's
// acknowledgements and the escalation contacts. "Close" only hides them, so
// each comes back as it was left.

#include "catalogue.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;
using F = FormId;

// Nothing but the id ties an action to its window, so each array must name the form whose control
// list uses it; another form's id would still compile, but "Close" would then hide the wrong
// window.
constexpr EventAction kHideDeamon[] = {Hide(F::frmDeamon)};
constexpr EventAction kHideAcks[] = {Hide(F::frmAcks)};
constexpr EventAction kHideEscalation[] = {Hide(F::frmEscalation)};

// The name "Picture1" is also the Container string in panel_line, so the two must change together.
constexpr ControlDescription panel(std::string_view accessible_name)
{
    return {.Name = "Picture1", .Kind = PictureBox, .Left = 120, .Top = 120, .Width = 6135, .Height = 1455,
            .BackColor = SystemColour::HighlightText, .TabIndex = 0, .AccessibleName = accessible_name};
}

// Positions count from the panel's corner, not the window's: a line at 1080 ends at 1080 + 255 =
// 1335, inside the panel's height of 1455.
constexpr ControlDescription panel_line(std::string_view name, Twips top, Twips width, std::string_view caption)
{
    return {.Name = name, .Kind = Label, .Container = "Picture1", .Left = 120, .Top = top, .Width = width,
            .Height = 255, .Caption = caption, .BackStyle = LabelBackStyle::Transparent};
}

// Left and width vary together to keep the button flush with the panel's right edge at 120 + 6135
// = 6255: 5160 + 1095 and 5040 + 1215 both give it.
constexpr ControlDescription close_button(Twips left, Twips width, Reaction click)
{
    return {.Name = "Command1", .Kind = CommandButton, .Left = left, .Top = 1680, .Width = width, .Height = 375,
            .Caption = "Close", .TabIndex = 1, .Click = click};
}

// Attacks still entering the system, none of them among the alert window's.
constexpr ControlDescription kDeamonControls[] = {
    panel("Incoming attacks"),
    panel_line("Label1", 120, 4695, "Attack Entering:  Attack Number 1000003 with 323 Messages"),
    panel_line("Label2", 600, 4695, "Attack Entering:  Attack Number 1000004 with 546 Messages"),
    panel_line("Label3", 1080, 4935, "Attack Entering:  Attack Number 1000005 with 195 Messages"),
    close_button(5160, 1095, kHideDeamon),
};

constexpr ControlDescription kAcksControls[] = {
    panel("Spam wall status"),
    panel_line("Label1", 120, 5295,
               "Spam Wall is currently functioning at optimal performance........................"),
    panel_line("Label2", 480, 3615, "Propagating Rules 999999, 987623, 192384........."),
    panel_line("Label3", 840, 4335, "Rule Propagation Successful!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
    close_button(5040, 1215, kHideAcks),
};

// The order of the entries is part of the message, since the heading tells the reader to call them
// in turn. Four lines at a step of 360 start from 0 to fit the panel.
constexpr ControlDescription kEscalationControls[] = {
    panel("Escalation contacts"),
    panel_line("Label1", 0, 5175, "If the system is down, please contact in this order:"),
    panel_line("Label2", 360, 3135, "Ada Korvel  at 555-2314"),
    panel_line("Label3", 720, 3135, "Lev Ostrand at 555-5698"),
    panel_line("Label4", 1080, 3135, "Mira Solden at 555-6980"),
    close_button(5040, 1215, kHideEscalation),
};

} // namespace

// A constexpr variable at namespace scope has internal linkage by default; declaring it extern
// first gives it external linkage, so other source files can refer to it.
extern const FormDescription frmDeamon;
constexpr FormDescription frmDeamon{
    .Name = FormId::frmDeamon,
    .Caption = "Monitor Alert Deamon",
    .ClientLeft = 8790,
    .ClientTop = 3105,
    .ClientWidth = 6360,
    .ClientHeight = 2115,
    .Controls = kDeamonControls,
};
// The check runs during compilation, so a description that fails it stops the build instead of
// reaching the screen.
static_assert(is_well_formed(frmDeamon));

// Acknowledgements and escalation share one place on the screen; the one
// opened last lies on top.
extern const FormDescription frmAcks;
constexpr FormDescription frmAcks{
    .Name = FormId::frmAcks,
    .Caption = "Spam Wall Acknowledgements",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6390,
    .ClientHeight = 2175,
    .Controls = kAcksControls,
};
static_assert(is_well_formed(frmAcks));

extern const FormDescription frmEscalation;
// The button ends at 1680 + 375 = 2055, which leaves 90 twips below it in this height.
constexpr FormDescription frmEscalation{
    .Name = FormId::frmEscalation,
    .Caption = "Escalation Protocols",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6390,
    .ClientHeight = 2145,
    .Controls = kEscalationControls,
};
static_assert(is_well_formed(frmEscalation));

} // namespace tarn::forms
