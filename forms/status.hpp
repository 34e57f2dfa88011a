#pragma once

// Three read-only windows: the alert daemon's feed, the spam wall's
// acknowledgements and the escalation contacts. "Close" only hides them, so
// each comes back as it was left.

#include "build.hpp"

namespace tarn::forms {

namespace status_parts {

using F = FormId;

inline constexpr EventAction kHideDeamon[] = {Hide(F::frmDeamon)};
inline constexpr EventAction kHideAcks[] = {Hide(F::frmAcks)};
inline constexpr EventAction kHideEscalation[] = {Hide(F::frmEscalation)};

// The three share one layout: a white panel of text lines above "Close".
constexpr ControlDescription status_panel(std::string_view accessible_name)
{
    return panel({120, 120, 6135, 1455}, SystemColour::HighlightText, 0, accessible_name);
}

constexpr ControlDescription status_line(Id id, Twips top, Twips width, std::string_view caption)
{
    return panel_text(id, {120, top, width, 255}, caption);
}

constexpr ControlDescription close_button(Twips left, Twips width, Reaction click)
{
    return button("Command1", {left, 1680, width, 375}, "Close", 1, click);
}

// Attacks still entering the system, none of them among the alert window's.
inline constexpr ControlDescription kDeamonControls[] = {
    status_panel("Incoming attacks"),
    status_line("Label1", 120, 4695, "Attack Entering:  Attack Number 1000003 with 323 Messages"),
    status_line("Label2", 600, 4695, "Attack Entering:  Attack Number 1000004 with 546 Messages"),
    status_line("Label3", 1080, 4935, "Attack Entering:  Attack Number 1000005 with 195 Messages"),
    close_button(5160, 1095, kHideDeamon),
};

inline constexpr ControlDescription kAcksControls[] = {
    status_panel("Spam wall status"),
    status_line("Label1", 120, 5295,
                "Spam Wall is currently functioning at optimal performance........................"),
    status_line("Label2", 480, 3615, "Propagating Rules 999999, 987623, 192384........."),
    status_line("Label3", 840, 4335, "Rule Propagation Successful!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
    close_button(5040, 1215, kHideAcks),
};

inline constexpr ControlDescription kEscalationControls[] = {
    status_panel("Escalation contacts"),
    status_line("Label1", 0, 5175, "If the system is down, please contact in this order:"),
    status_line("Label2", 360, 3135, "Ada Korvel  at 555-2314"),
    status_line("Label3", 720, 3135, "Lev Ostrand at 555-5698"),
    status_line("Label4", 1080, 3135, "Mira Solden at 555-6980"),
    close_button(5040, 1215, kHideEscalation),
};

} // namespace status_parts

inline constexpr FormDescription frmDeamon{
    .Name = FormId::frmDeamon,
    .Caption = "Monitor Alert Deamon",
    .ClientLeft = 8790,
    .ClientTop = 3105,
    .ClientWidth = 6360,
    .ClientHeight = 2115,
    .Controls = status_parts::kDeamonControls,
};

// Acknowledgements and escalation share one place on the screen; the one
// opened last lies on top.
inline constexpr FormDescription frmAcks{
    .Name = FormId::frmAcks,
    .Caption = "Spam Wall Acknowledgements",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6390,
    .ClientHeight = 2175,
    .Controls = status_parts::kAcksControls,
};

inline constexpr FormDescription frmEscalation{
    .Name = FormId::frmEscalation,
    .Caption = "Escalation Protocols",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6390,
    .ClientHeight = 2145,
    .Controls = status_parts::kEscalationControls,
};

} // namespace tarn::forms
