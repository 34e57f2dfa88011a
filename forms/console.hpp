#pragma once

// The console with the service's topology and its links, and the exit
// question that shuts everything down.

#include "build.hpp"

namespace tarn::forms {

namespace console_parts {

using F = FormId;

inline constexpr EventAction kShowDeamon[] = {Show(F::frmDeamon)};
inline constexpr EventAction kShowAcks[] = {Show(F::frmAcks)};
inline constexpr EventAction kShowRules[] = {Show(F::frmRules)};
inline constexpr EventAction kShowEscalation[] = {Show(F::frmEscalation)};
inline constexpr EventAction kShowAlert[] = {Show(F::frmAlert)};
inline constexpr EventAction kShowTraceroute[] = {Show(F::frmTraceroute)};
inline constexpr EventAction kShowProbes[] = {Show(F::frmProbes)};
inline constexpr EventAction kShowExitQuestion[] = {Show(F::frmExitQues)};

// The question first, then every form by name. Unloading a form that is not
// loaded does nothing, so this is safe whatever is open.
inline constexpr EventAction kUnloadAllSteps[] = {
    Unload(F::frmExitQues),   Unload(F::AlertSystem),   Unload(F::frmAcks),        Unload(F::frmAlert),
    Unload(F::frmCommit),     Unload(F::frmCommitQues), Unload(F::frmDeamon),      Unload(F::frmDelete),
    Unload(F::frmDeleteQues), Unload(F::frmDetail0),    Unload(F::frmDetail1),     Unload(F::frmDetail2),
    Unload(F::frmEscalation), Unload(F::frmLogin),      Unload(F::frmMessage0),    Unload(F::frmMessage1),
    Unload(F::frmMessage2),   Unload(F::frmProbes),     Unload(F::frmProbes2),     Unload(F::frmRules),
    Unload(F::frmStore),      Unload(F::frmTraceroute), Unload(F::frmTraceroute2),
};

inline constexpr EventAction kNo[] = {Unload(F::frmExitQues)};

// The console's links are one line high on the white of the diagram, except
// the daemon's, which keeps the caption-text colour.
constexpr ControlDescription console_link(Id id, Box b, std::string_view caption, int tab_index, Reaction click,
                                          SystemColour back = SystemColour::HighlightText)
{
    return link(id, b, caption, tab_index, click, back);
}

// Listed top to bottom in drawing order: the links and the frame lie above
// the picture.
inline constexpr ControlDescription kConsoleControls[] = {
    button("Command1", {6480, 4560, 1215, 375}, "Exit", 8, kShowExitQuestion),
    console_link("Alert", {3960, 3960, 975, 255}, "Alert Window", 7, kShowAlert),
    console_link("Rules", {4320, 2640, 1695, 255}, "Review Pending Rules", 6, kShowRules),
    console_link("Probes", {1320, 3600, 1095, 255}, "Probe Statistics", 5, kShowProbes),
    console_link("Traceroute", {1560, 3360, 855, 255}, "Traceroute", 4, kShowTraceroute),
    console_link("Escalation", {5280, 3480, 1455, 255}, "Escalation Protocol", 3, kShowEscalation),
    console_link("Acks", {5280, 1920, 1215, 255}, "Spam Wall Acks", 2, kShowAcks),
    console_link("Deamon", {5280, 1680, 1095, 255}, "Alert Deamon", 1, kShowDeamon, SystemColour::CaptionText),
    line("Line4", {480, 840, 480, 4320}),
    line("Line3", {7680, 840, 7680, 4320}),
    line("Line2", {480, 4320, 7680, 4320}),
    line("Line1", {480, 840, 7680, 840}),
    image("Image1", {480, 840, 7200, 3465}, ":/tarn/topology.png", "Topology of the anti-spam service"),
    centred_label("heading", {840, 120, 6375, 615}, "Halvorn Anti-Spam System", 0, FontSpec{.points = 18}),
};

inline constexpr ControlDescription kExitControls[] = {
    // The "No" button shares its form's name.
    button("frmExitQues", {2280, 840, 1215, 375}, "No", 1, kNo),
    button("Command1", {240, 840, 1215, 375}, "Yes", 0, kUnloadAllSteps),
    centred_label("Label1", {120, 120, 3375, 495}, "Are you sure you want to exit the Anti-Spam system?", 2,
                  FontSpec{.points = 9.75}),
};

} // namespace console_parts

// The exit question's "Yes": unloads every form, itself first, then the rest
// by name.
inline constexpr Reaction kUnloadAll = console_parts::kUnloadAllSteps;

inline constexpr FormDescription AlertSystem{
    .Name = FormId::AlertSystem,
    .Caption = "TARN Tools",
    .ClientLeft = 120,
    .ClientTop = 405,
    .ClientWidth = 8190,
    .ClientHeight = 5145,
    .Controls = console_parts::kConsoleControls,
    // Nothing can bring the console back, so closing it ends the run in the
    // same order as the exit question's "Yes".
    .CloseBox = kUnloadAll,
};

inline constexpr FormDescription frmExitQues{
    .Name = FormId::frmExitQues,
    .Caption = "Attention!",
    .ClientLeft = 6030,
    .ClientTop = 5565,
    .ClientWidth = 3720,
    .ClientHeight = 1305,
    .MinButton = false,
    .Controls = console_parts::kExitControls,
};

} // namespace tarn::forms
