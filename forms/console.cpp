// The console with the service's topology and its links, and the exit
// question that shuts everything down.

#include "catalogue.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;
using F = FormId;

constexpr EventAction kShowDeamon[] = {Show(F::frmDeamon)};
constexpr EventAction kShowAcks[] = {Show(F::frmAcks)};
constexpr EventAction kShowRules[] = {Show(F::frmRules)};
constexpr EventAction kShowEscalation[] = {Show(F::frmEscalation)};
constexpr EventAction kShowAlert[] = {Show(F::frmAlert)};
constexpr EventAction kShowTraceroute[] = {Show(F::frmTraceroute)};
constexpr EventAction kShowProbes[] = {Show(F::frmProbes)};
// The console's Exit button only opens the question. Nothing is unloaded until "Yes" is clicked
// there.
constexpr EventAction kShowExitQuestion[] = {Show(F::frmExitQues)};

// The question first, then every form by name. Unloading a form that is not
// loaded does nothing, so this is safe whatever is open.
constexpr EventAction kUnloadAllSteps[] = {
    Unload(F::frmExitQues), Unload(F::AlertSystem), Unload(F::frmAcks),       Unload(F::frmAlert),      Unload(F::frmCommit),
    Unload(F::frmCommitQues), Unload(F::frmDeamon), Unload(F::frmDelete),     Unload(F::frmDeleteQues), Unload(F::frmDetail0),
    Unload(F::frmDetail1),  Unload(F::frmDetail2),  Unload(F::frmEscalation), Unload(F::frmLogin),      Unload(F::frmMessage0),
    Unload(F::frmMessage1), Unload(F::frmMessage2), Unload(F::frmProbes),     Unload(F::frmProbes2),    Unload(F::frmRules),
    Unload(F::frmStore),    Unload(F::frmTraceroute), Unload(F::frmTraceroute2),
};
// Catches a form left out of the list or added to it: 23 steps for 23 forms. A form named twice in
// place of another would still count 23; names_every_form_once in the catalogue checks looks for
// that.
static_assert(std::size(kUnloadAllSteps) == kFormCount);

// "No" unloads the question instead of hiding it, and touches no other window, so the console
// stays as it was.
constexpr EventAction kNo[] = {Unload(F::frmExitQues)};

// Every link has the same height, 255 twips or 17 pixels at 15 twips to the pixel, so only the
// width follows the caption. No container is set: the position counts from the form's corner, not
// the picture's. "Alert" at 3960 with width 975 ends at 4935, inside the picture's 480 to 7680.
constexpr ControlDescription link(std::string_view name, std::string_view caption, Twips left, Twips top, Twips width,
                                  int tab_index, Reaction click, SystemColour back = SystemColour::HighlightText)
{
    // The highlight colour and kLinkFont belong together: the catalogue's checks reject a
    // clickable label that lacks either.
    return {.Name = name, .Kind = Label, .Left = left, .Top = top, .Width = width, .Height = 255, .Caption = caption,
            .BackColor = back, .ForeColor = SystemColour::Highlight, .Font = kLinkFont, .TabIndex = tab_index,
            .Click = click};
}

// A line is placed by its end points, so the box fields stay at their defaults. The catalogue's
// checks likewise test the end points of a line and skip its box.
constexpr ControlDescription line(std::string_view name, Twips x1, Twips y1, Twips x2, Twips y2)
{
    return {.Name = name, .Kind = Line, .X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2};
}

// Listed top to bottom in drawing order: the links and the frame lie above
// the picture.
constexpr ControlDescription kConsoleControls[] = {
    {.Name = "Command1", .Kind = CommandButton, .Left = 6480, .Top = 4560, .Width = 1215, .Height = 375,
     .Caption = "Exit", .TabIndex = 8, .Click = kShowExitQuestion},
    link("Alert", "Alert Window", 3960, 3960, 975, 7, kShowAlert),
    link("Rules", "Review Pending Rules", 4320, 2640, 1695, 6, kShowRules),
    link("Probes", "Probe Statistics", 1320, 3600, 1095, 5, kShowProbes),
    link("Traceroute", "Traceroute", 1560, 3360, 855, 4, kShowTraceroute),
    link("Escalation", "Escalation Protocol", 5280, 3480, 1455, 3, kShowEscalation),
    link("Acks", "Spam Wall Acks", 5280, 1920, 1215, 2, kShowAcks),
    link("Deamon", "Alert Deamon", 5280, 1680, 1095, 1, kShowDeamon, SystemColour::CaptionText),
    line("Line4", 480, 840, 480, 4320),
    line("Line3", 7680, 840, 7680, 4320),
    line("Line2", 480, 4320, 7680, 4320),
    line("Line1", 480, 840, 7680, 840),
    {.Name = "Image1", .Kind = Image, .Left = 480, .Top = 840, .Width = 7200, .Height = 3465,
     .Picture = ":/tarn/topology.png", .AccessibleName = "Topology of the anti-spam service"},
    {.Name = "heading", .Kind = Label, .Left = 840, .Top = 120, .Width = 6375, .Height = 615,
     .Caption = "Halvorn Anti-Spam System", .Alignment = TextAlignment::Center, .Font = FontSpec{.points = 18},
     .TabIndex = 0},
};

// "Yes" comes first in the focus order although "No" is listed first here. List position sets what
// is drawn on top; TabIndex alone sets the focus order, so keep the two apart when adding a
// control.
constexpr ControlDescription kExitControls[] = {
    // The "No" button shares its form's name.
    {.Name = "frmExitQues", .Kind = CommandButton, .Left = 2280, .Top = 840, .Width = 1215, .Height = 375,
     .Caption = "No", .TabIndex = 1, .Click = kNo},
    {.Name = "Command1", .Kind = CommandButton, .Left = 240, .Top = 840, .Width = 1215, .Height = 375,
     .Caption = "Yes", .TabIndex = 0, .Click = kUnloadAllSteps},
    {.Name = "Label1", .Kind = Label, .Left = 120, .Top = 120, .Width = 3375, .Height = 495,
     .Caption = "Are you sure you want to exit the Anti-Spam system?", .Alignment = TextAlignment::Center,
     .Font = FontSpec{.points = 9.75}, .TabIndex = 2},
};

} // namespace

// The span is only a pointer and a length. The steps stay in kUnloadAllSteps, which therefore has
// to live as long as the program does.
extern const std::span<const EventAction> kUnloadAll;
constexpr std::span<const EventAction> kUnloadAll = kUnloadAllSteps;

extern const FormDescription AlertSystem;
constexpr FormDescription AlertSystem{
    .Name = FormId::AlertSystem,
    .Caption = "TARN Tools",
    .ClientLeft = 120,
    .ClientTop = 405,
    .ClientWidth = 8190,
    .ClientHeight = 5145,
    .Controls = kConsoleControls,
    // Nothing can bring the console back, so closing it ends the run in the
    // same order as the exit question's "Yes".
    .CloseBox = kUnloadAllSteps,
};
// Checked while building, so a coordinate that is not a whole pixel stops the build here. The
// client area passes: 8190 / 15 = 546 and 5145 / 15 = 343 pixels.
static_assert(is_well_formed(AlertSystem));

extern const FormDescription frmExitQues;
// "Yes" runs steps whose first one unloads this very window, so the 22 that follow must not rely
// on it or its controls.
constexpr FormDescription frmExitQues{
    .Name = FormId::frmExitQues,
    .Caption = "Attention!",
    .ClientLeft = 6030,
    .ClientTop = 5565,
    .ClientWidth = 3720,
    .ClientHeight = 1305,
    .MinButton = false,
    .Controls = kExitControls,
};
static_assert(is_well_formed(frmExitQues));

} // namespace tarn::forms
