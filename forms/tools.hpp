#pragma once

// The network tools: probe statistics and traceroute, each a query window
// that gives way to its results. The query fields are never read and nothing
// goes out on the network; the results are the same whatever was typed.

#include "build.hpp"

#include <cstddef>

namespace tarn::forms {

namespace tools_parts {

using F = FormId;

// The results open first, then the query unloads itself, so each opening of
// the query starts with empty fields.
inline constexpr EventAction kShowProbeResults[] = {Show(F::frmProbes2), Unload(F::frmProbes)};
inline constexpr EventAction kCancelProbes[] = {Unload(F::frmProbes)};
inline constexpr EventAction kHideProbeResults[] = {Hide(F::frmProbes2)};

inline constexpr EventAction kTraceNow[] = {Show(F::frmTraceroute2), Unload(F::frmTraceroute)};
inline constexpr EventAction kCancelTrace[] = {Unload(F::frmTraceroute)};
inline constexpr EventAction kHideTraceResults[] = {Hide(F::frmTraceroute2)};

// Each field's label stands after it, so its name is given.
constexpr ControlDescription field(Id id, Twips left, int tab_index, std::string_view accessible_name)
{
    return text_box(id, {left, 720, 495, 285}, tab_index, accessible_name);
}

// The labels come first in the focus order and cannot take the focus, so it
// starts in the days field.
inline constexpr ControlDescription kProbesControls[] = {
    label("Label1", {120, 240, 2655, 255}, "Show me the top probes for the past:", 0),
    field("Text1", 120, 4, "Days"),
    label("Label2", {720, 720, 495, 255}, "Days,", 1),
    field("Text2", 1320, 5, "Hours"),
    label("Label3", {1920, 720, 855, 255}, "Hours, and", 2),
    field("Text3", 2880, 6, "Minutes"),
    label("Label4", {3480, 720, 615, 255}, "Minutes", 3),
    button("Command1", {960, 1320, 1575, 375}, "Show", 7, kShowProbeResults),
    button("Command2", {3600, 1320, 1575, 375}, "Cancel", 8, kCancelProbes),
};

// The probes are trap accounts at two public mail providers. The first box is
// only 105 pixels wide, so its address stays short.
inline constexpr ControlDescription kProbes2Controls[] = {
    panel({120, 120, 5895, 1095}, SystemColour::HighlightText, 0, "Top probes"),
    panel_text("Label1", {0, 0, 1575, 255}, "The top probes were:"),
    panel_text("Label2", {480, 360, 1575, 255}, "p17@owl.example"),
    panel_text("Label3", {480, 720, 1815, 255}, "p42@wren.example"),
    button("Command1", {4440, 1320, 1575, 375}, "OK", 1, kHideProbeResults),
};

inline constexpr ControlDescription kTracerouteControls[] = {
    label("Label1", {120, 120, 1695, 255}, "Trace this I.P. Number:", 0),
    text_box("Text1", {120, 480, 6135, 375}, 1, "I.P. Number"),
    button("Command1", {840, 1560, 1695, 375}, "Trace Now", 2, kTraceNow),
    button("Command2", {3720, 1560, 1695, 375}, "Cancel", 3, kCancelTrace),
};

// The hop table: three columns of centred cells on the white panel, one row
// every 480 twips, with grid lines between rows and columns.
enum class Column { Hop, Address, Time };

constexpr ControlDescription cell(Id id, Column column, int row, std::string_view caption)
{
    constexpr Twips lefts[] = {0, 480, 3600};
    constexpr Twips widths[] = {375, 2895, 1095};
    const auto c = static_cast<std::size_t>(column);
    ControlDescription d = panel_text(id, {lefts[c], 120 + 480 * (row - 1), widths[c], 255}, caption);
    d.Alignment = TextAlignment::Center;
    d.BackColor = SystemColour::HighlightText;
    return d;
}

constexpr ControlDescription horizontal(Id id, Twips y) { return panel_line(id, {0, y, 4800, y}); }
constexpr ControlDescription vertical(Id id, Twips x) { return panel_line(id, {x, 0, x, 2880}); }

// From the gateway of our own site to the located source of the spam. The
// cells are listed row by row; their names follow no order of their own.
inline constexpr ControlDescription kTraceroute2Controls[] = {
    panel({120, 120, 4815, 2895}, SystemColour::HighlightText, 0, "Route table"),
    button("Command1", {3480, 3240, 1455, 375}, "OK", 1, kHideTraceResults),

    cell("Label1", Column::Hop, 1, "1"),
    cell("Label7", Column::Address, 1, "gateway@halvorn.example"),
    cell("Label14", Column::Time, 1, "3.01 ms"),

    cell("Label6", Column::Hop, 2, "2"),
    cell("Label20", Column::Address, 2, "core1@example.net"),
    cell("Label13", Column::Time, 2, "4.17 ms"),

    cell("Label2", Column::Hop, 3, "3"),
    cell("Label19", Column::Address, 3, "edge4@example.net"),
    cell("Label12", Column::Time, 3, "5.18 ms"),

    cell("Label3", Column::Hop, 4, "4"),
    cell("Label18", Column::Address, 4, "peer2@example.org"),
    cell("Label11", Column::Time, 4, "6.97 ms"),

    cell("Label4", Column::Hop, 5, "5"),
    cell("Label17", Column::Address, 5, "border9@example.org"),
    cell("Label10", Column::Time, 5, "208.4 ms"),

    cell("Label5", Column::Hop, 6, "6"),
    cell("Label16", Column::Address, 6, "source@bulk-mailer.example"),
    cell("Label9", Column::Time, 6, "216.2 ms"),

    horizontal("Line1", 480),
    horizontal("Line2", 960),
    horizontal("Line3", 1440),
    horizontal("Line4", 1920),
    horizontal("Line5", 2400),
    vertical("Line6", 360),
    vertical("Line7", 3480),
};

} // namespace tools_parts

inline constexpr FormDescription frmProbes{
    .Name = FormId::frmProbes,
    .Caption = "Probe Statistics",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6210,
    .ClientHeight = 1830,
    .Controls = tools_parts::kProbesControls,
};

inline constexpr FormDescription frmProbes2{
    .Name = FormId::frmProbes2,
    .Caption = "Probe Statistics Results",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6210,
    .ClientHeight = 1815,
    .Controls = tools_parts::kProbes2Controls,
};

inline constexpr FormDescription frmTraceroute{
    .Name = FormId::frmTraceroute,
    .Caption = "Traceroute",
    .ClientLeft = 8595,
    .ClientTop = 3045,
    .ClientWidth = 6360,
    .ClientHeight = 2115,
    .Controls = tools_parts::kTracerouteControls,
};

inline constexpr FormDescription frmTraceroute2{
    .Name = FormId::frmTraceroute2,
    .Caption = "Traceroute Results",
    .ClientLeft = 8625,
    .ClientTop = 420,
    .ClientWidth = 5070,
    .ClientHeight = 3795,
    .Controls = tools_parts::kTraceroute2Controls,
};

} // namespace tarn::forms
