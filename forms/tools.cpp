// The network tools: probe statistics and traceroute, each a query window
// that gives way to its results. The query fields are never read and nothing
// goes out on the network; the results are the same whatever was typed.

#include "catalogue.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;
using F = FormId;

// The results open first, then the query unloads itself, so each opening of
// the query starts with empty fields.
constexpr EventAction kShowProbeResults[] = {Show(F::frmProbes2), Unload(F::frmProbes)};
constexpr EventAction kCancelProbes[] = {Unload(F::frmProbes)};
constexpr EventAction kHideProbeResults[] = {Hide(F::frmProbes2)};

constexpr EventAction kTraceNow[] = {Show(F::frmTraceroute2), Unload(F::frmTraceroute)};
constexpr EventAction kCancelTrace[] = {Unload(F::frmTraceroute)};
constexpr EventAction kHideTraceResults[] = {Hide(F::frmTraceroute2)};

constexpr ControlDescription label(std::string_view name, std::string_view caption, Twips left, Twips top, Twips width,
                                   int tab_index)
{
    return {.Name = name, .Kind = Label, .Left = left, .Top = top, .Width = width, .Height = 255, .Caption = caption,
            .TabIndex = tab_index};
}

// Each field's label stands after it, so its name is given.
constexpr ControlDescription field(std::string_view name, Twips left, int tab_index, std::string_view accessible_name)
{
    return {.Name = name, .Kind = TextBox, .Left = left, .Top = 720, .Width = 495, .Height = 285,
            .TabIndex = tab_index, .AccessibleName = accessible_name};
}

// The labels come first in the focus order and cannot take the focus, so it
// starts in the days field.
constexpr ControlDescription kProbesControls[] = {
    label("Label1", "Show me the top probes for the past:", 120, 240, 2655, 0),
    field("Text1", 120, 4, "Days"),
    label("Label2", "Days,", 720, 720, 495, 1),
    field("Text2", 1320, 5, "Hours"),
    label("Label3", "Hours, and", 1920, 720, 855, 2),
    field("Text3", 2880, 6, "Minutes"),
    label("Label4", "Minutes", 3480, 720, 615, 3),
    {.Name = "Command1", .Kind = CommandButton, .Left = 960, .Top = 1320, .Width = 1575, .Height = 375,
     .Caption = "Show", .TabIndex = 7, .Click = kShowProbeResults},
    {.Name = "Command2", .Kind = CommandButton, .Left = 3600, .Top = 1320, .Width = 1575, .Height = 375,
     .Caption = "Cancel", .TabIndex = 8, .Click = kCancelProbes},
};

constexpr ControlDescription panel_text(std::string_view name, std::string_view caption, Twips left, Twips top,
                                        Twips width)
{
    return {.Name = name, .Kind = Label, .Container = "Picture1", .Left = left, .Top = top, .Width = width,
            .Height = 255, .Caption = caption, .BackStyle = LabelBackStyle::Transparent};
}

// The probes are trap accounts at two public mail providers. The first box is
// only 105 pixels wide, so its address stays short.
constexpr ControlDescription kProbes2Controls[] = {
    {.Name = "Picture1", .Kind = PictureBox, .Left = 120, .Top = 120, .Width = 5895, .Height = 1095,
     .BackColor = SystemColour::HighlightText, .TabIndex = 0, .AccessibleName = "Top probes"},
    panel_text("Label1", "The top probes were:", 0, 0, 1575),
    panel_text("Label2", "p17@owl.example", 480, 360, 1575),
    panel_text("Label3", "p42@wren.example", 480, 720, 1815),
    {.Name = "Command1", .Kind = CommandButton, .Left = 4440, .Top = 1320, .Width = 1575, .Height = 375,
     .Caption = "OK", .TabIndex = 1, .Click = kHideProbeResults},
};

constexpr ControlDescription kTracerouteControls[] = {
    label("Label1", "Trace this I.P. Number:", 120, 120, 1695, 0),
    {.Name = "Text1", .Kind = TextBox, .Left = 120, .Top = 480, .Width = 6135, .Height = 375, .TabIndex = 1,
     .AccessibleName = "I.P. Number"},
    {.Name = "Command1", .Kind = CommandButton, .Left = 840, .Top = 1560, .Width = 1695, .Height = 375,
     .Caption = "Trace Now", .TabIndex = 2, .Click = kTraceNow},
    {.Name = "Command2", .Kind = CommandButton, .Left = 3720, .Top = 1560, .Width = 1695, .Height = 375,
     .Caption = "Cancel", .TabIndex = 3, .Click = kCancelTrace},
};

// The hop table: three columns of centred cells on the white panel, one row
// every 480 twips, with grid lines between rows and columns.
enum class Column { Hop, Address, Time };

constexpr ControlDescription cell(std::string_view name, Column column, int row, std::string_view caption)
{
    constexpr Twips lefts[] = {0, 480, 3600};
    constexpr Twips widths[] = {375, 2895, 1095};
    const auto c = static_cast<std::size_t>(column);
    return {.Name = name, .Kind = Label, .Container = "Picture1", .Left = lefts[c], .Top = 120 + 480 * (row - 1),
            .Width = widths[c], .Height = 255, .Caption = caption, .Alignment = TextAlignment::Center,
            .BackStyle = LabelBackStyle::Transparent, .BackColor = SystemColour::HighlightText};
}

constexpr ControlDescription grid(std::string_view name, Twips x1, Twips y1, Twips x2, Twips y2)
{
    return {.Name = name, .Kind = Line, .Container = "Picture1", .X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2};
}

constexpr ControlDescription horizontal(std::string_view name, Twips y) { return grid(name, 0, y, 4800, y); }
constexpr ControlDescription vertical(std::string_view name, Twips x) { return grid(name, x, 0, x, 2880); }

// From the gateway of our own site to the located source of the spam. The
// cells are listed row by row; their names follow no order of their own.
constexpr ControlDescription kTraceroute2Controls[] = {
    {.Name = "Picture1", .Kind = PictureBox, .Left = 120, .Top = 120, .Width = 4815, .Height = 2895,
     .BackColor = SystemColour::HighlightText, .TabIndex = 0, .AccessibleName = "Route table"},
    {.Name = "Command1", .Kind = CommandButton, .Left = 3480, .Top = 3240, .Width = 1455, .Height = 375,
     .Caption = "OK", .TabIndex = 1, .Click = kHideTraceResults},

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

} // namespace

extern const FormDescription frmProbes;
constexpr FormDescription frmProbes{
    .Name = FormId::frmProbes,
    .Caption = "Probe Statistics",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6210,
    .ClientHeight = 1830,
    .Controls = kProbesControls,
};
static_assert(is_well_formed(frmProbes));

extern const FormDescription frmProbes2;
constexpr FormDescription frmProbes2{
    .Name = FormId::frmProbes2,
    .Caption = "Probe Statistics Results",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6210,
    .ClientHeight = 1815,
    .Controls = kProbes2Controls,
};
static_assert(is_well_formed(frmProbes2));

extern const FormDescription frmTraceroute;
constexpr FormDescription frmTraceroute{
    .Name = FormId::frmTraceroute,
    .Caption = "Traceroute",
    .ClientLeft = 8595,
    .ClientTop = 3045,
    .ClientWidth = 6360,
    .ClientHeight = 2115,
    .Controls = kTracerouteControls,
};
static_assert(is_well_formed(frmTraceroute));

extern const FormDescription frmTraceroute2;
constexpr FormDescription frmTraceroute2{
    .Name = FormId::frmTraceroute2,
    .Caption = "Traceroute Results",
    .ClientLeft = 8625,
    .ClientTop = 420,
    .ClientWidth = 5070,
    .ClientHeight = 3795,
    .Controls = kTraceroute2Controls,
};
static_assert(is_well_formed(frmTraceroute2));

} // namespace tarn::forms
