// Attack review: the alert window's attack table, one sample message and one
// detail view per attack, and the notice that acknowledges a stored rule.
//
// Nothing the operator enters here is read. A detail window is always
// unloaded when it closes, so its rule text and ticks last only while it
// stays open; the message windows and the notice are hidden and come back as
// they were left.

#include "catalogue.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;
using F = FormId;

// Every control drawn inside a form's panel names it as its container.
constexpr std::string_view kPanel = "Picture1";

// A text line inside a panel; the panel's colour shows through it.
constexpr ControlDescription panel_text(std::string_view name, int index, Twips left, Twips top, Twips width,
                                        std::string_view caption)
{
    return {.Name = name, .Index = index, .Kind = Label, .Container = kPanel, .Left = left, .Top = top,
            .Width = width, .Height = 255, .Caption = caption, .BackStyle = LabelBackStyle::Transparent};
}

constexpr ControlDescription panel_text(std::string_view name, Twips left, Twips top, Twips width,
                                        std::string_view caption)
{
    return panel_text(name, kNoIndex, left, top, width, caption);
}

// A link in the alert window's table: transparent like the rest of the panel.
constexpr ControlDescription panel_link(std::string_view name, Twips left, Twips top, Twips width,
                                        std::string_view caption, Reaction click)
{
    ControlDescription c = panel_text(name, left, top, width, caption);
    c.ForeColor = SystemColour::Highlight;
    c.Font = kLinkFont;
    c.Click = click;
    return c;
}

constexpr ControlDescription panel_line(std::string_view name, Twips x1, Twips y1, Twips x2, Twips y2)
{
    return {.Name = name, .Kind = Line, .Container = kPanel, .X1 = x1, .Y1 = y1, .X2 = x2, .Y2 = y2};
}

constexpr ControlDescription panel(Twips left, Twips top, Twips width, Twips height, SystemColour back,
                                   int tab_index, std::string_view accessible_name)
{
    return {.Name = kPanel, .Kind = PictureBox, .Left = left, .Top = top, .Width = width, .Height = height,
            .BackColor = back, .TabIndex = tab_index, .AccessibleName = accessible_name};
}

constexpr ControlDescription label(std::string_view name, int index, Twips left, Twips top, Twips width,
                                   Twips height, std::string_view caption)
{
    return {.Name = name, .Index = index, .Kind = Label, .Left = left, .Top = top, .Width = width, .Height = height,
            .Caption = caption};
}

constexpr ControlDescription label(std::string_view name, Twips left, Twips top, Twips width, Twips height,
                                   std::string_view caption)
{
    return label(name, kNoIndex, left, top, width, height, caption);
}

constexpr ControlDescription button(std::string_view name, std::string_view caption, Twips left, Twips top,
                                    Twips width, Twips height, int tab_index, Reaction click)
{
    return {.Name = name, .Kind = CommandButton, .Left = left, .Top = top, .Width = width, .Height = height,
            .Caption = caption, .TabIndex = tab_index, .Click = click};
}

// The box alone: at 255 twips wide its caption (its own name) stays out of
// sight, and the category is named by the label beside it, which is also
// what a screen reader calls the box.
constexpr ControlDescription category_box(std::string_view name, Twips top, int tab_index, std::string_view category)
{
    return {.Name = name, .Kind = CheckBox, .Left = 120, .Top = top, .Width = 255, .Height = 255, .Caption = name,
            .TabIndex = tab_index, .AccessibleName = category};
}

constexpr ControlDescription rule_field(Twips width, int tab_index)
{
    return {.Name = "Text1", .Kind = TextBox, .Left = 120, .Top = 3720, .Width = width, .Height = 375,
            .TabIndex = tab_index, .AccessibleName = "Write Rule"};
}

// ---------------------------------------------------------------- reactions

constexpr EventAction kShowMessage0[] = {Show(F::frmMessage0)};
constexpr EventAction kShowMessage1[] = {Show(F::frmMessage1)};
constexpr EventAction kShowMessage2[] = {Show(F::frmMessage2)};
constexpr EventAction kShowDetail0[] = {Show(F::frmDetail0)};
constexpr EventAction kShowDetail1[] = {Show(F::frmDetail1)};
constexpr EventAction kShowDetail2[] = {Show(F::frmDetail2)};

// The table holds nothing that changes, so hiding it loses nothing.
constexpr EventAction kHideAlert[] = {Hide(F::frmAlert)};

constexpr EventAction kHideMessage0[] = {Hide(F::frmMessage0)};
constexpr EventAction kHideMessage1[] = {Hide(F::frmMessage1)};
constexpr EventAction kHideMessage2[] = {Hide(F::frmMessage2)};

// The notice comes first so it is the window left in front. The detail
// window is unloaded, discarding what was typed and ticked; the message
// window is hidden even if it was never opened, which loads it invisibly.
constexpr EventAction kStore0[] = {Show(F::frmStore), Unload(F::frmDetail0), Hide(F::frmMessage0)};
constexpr EventAction kStore1[] = {Show(F::frmStore), Unload(F::frmDetail1), Hide(F::frmMessage1)};
constexpr EventAction kStore2[] = {Show(F::frmStore), Unload(F::frmDetail2), Hide(F::frmMessage2)};

constexpr EventAction kUnloadDetail0[] = {Unload(F::frmDetail0)};
constexpr EventAction kUnloadDetail1[] = {Unload(F::frmDetail1)};
constexpr EventAction kUnloadDetail2[] = {Unload(F::frmDetail2)};

// Hidden, not unloaded: a later "Store" shows it where the operator left it.
constexpr EventAction kHideStore[] = {Hide(F::frmStore)};

// ---------------------------------------------------------------- frmAlert

// The panel's links and subjects come after the form-level controls; the
// lines rule its top 1080 twips into three rows and four columns.
constexpr ControlDescription kAlertControls[] = {
    {.Name = "Label1", .Kind = Label, .Left = 480, .Top = 240, .Width = 975, .Height = 255, .Caption = "Attack I.D.",
     .TabIndex = 1},
    {.Name = "Label2", .Kind = Label, .Left = 2040, .Top = 240, .Width = 3255, .Height = 255, .Caption = "Subject",
     .Alignment = TextAlignment::Center, .TabIndex = 2},
    {.Name = "Label3", .Kind = Label, .Left = 6000, .Top = 240, .Width = 495, .Height = 255, .Caption = "Details",
     .TabIndex = 3},
    {.Name = "Label4", .Kind = Label, .Left = 6840, .Top = 240, .Width = 735, .Height = 255, .Caption = "Rule I.D.",
     .TabIndex = 4},
    panel(360, 600, 7335, 2775, SystemColour::HighlightText, 6, "Attack table"),
    button("AlertClose", "Close", 6120, 3480, 1575, 375, 0, kHideAlert),

    panel_link("Message0", 120, 120, 735, "1000000", kShowMessage0),
    panel_link("Message1", 120, 480, 735, "1000001", kShowMessage1),
    panel_link("Message2", 120, 840, 735, "1000002", kShowMessage2),
    panel_text("Label6", 2040, 120, 2775, "Make Money at home!!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label7", 2040, 480, 2775, "The new Viagara!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label8", 2040, 840, 2775, "Visit XXX Adult Sites Today!!!!!!!!!!!!!!"),
    panel_link("Detail0", 5640, 120, 375, "1000", kShowDetail0),
    panel_link("Detail1", 5640, 480, 495, "200", kShowDetail1),
    panel_link("Detail2", 5640, 840, 375, "534", kShowDetail2),
    panel_line("Line1", 0, 360, 7320, 360),
    panel_line("Line2", 0, 720, 7320, 720),
    panel_line("Line3", 0, 1080, 7320, 1080),
    panel_line("Line4", 1200, 0, 1200, 1080),
    panel_line("Line5", 5520, 0, 5520, 1080),
    panel_line("Line6", 6240, 0, 6240, 1080),
};

// ---------------------------------------------------------------- frmMessageN

// The addresses and web hosts are invented, under reserved example domains:
// the senders share one sending domain, the recipients one customer domain.
// Each line fits its label at the default 8.25 pt.
constexpr std::string_view kClosing = "Do it Today!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

constexpr ControlDescription kMessage0Controls[] = {
    panel(120, 120, 6135, 3255, SystemColour::HighlightText, 0, "Message text"),
    button("Command1", "Details", 1320, 3480, 1575, 375, 1, kShowDetail0),
    button("Command2", "Cancel", 3480, 3480, 1575, 375, 2, kHideMessage0),
    panel_text("Label1", 120, 120, 2175, "From: cash@bulk.example"),
    panel_text("Label2", 120, 480, 2775, "To:  lee@customer.example"),
    panel_text("Label7", 120, 840, 3615, "Subject:  Make Money at home!!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label3", 120, 1200, 855, "Hey,"),
    panel_text("Label4", 120, 1560, 3015, "Make moeny fast and easy at home"),
    panel_text("Label5", 120, 1920, 2775, "visit www.homecash.example"),
    panel_text("Label6", 120, 2280, 2535, kClosing),
};

constexpr ControlDescription kMessage1Controls[] = {
    panel(120, 120, 6135, 3255, SystemColour::HighlightText, 2, "Message text"),
    button("Command1", "Details", 1320, 3480, 1575, 375, 0, kShowDetail1),
    button("Command2", "Cancel", 3480, 3480, 1575, 375, 1, kHideMessage1),
    panel_text("Label1", 120, 120, 2175, "From: pills@bulk.example"),
    panel_text("Label2", 120, 480, 2775, "To:  kim@customer.example"),
    panel_text("Label8", 120, 840, 3495, "Subject:  The new Viagara!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label3", 120, 1200, 855, "Hey,"),
    panel_text("Label4", 120, 1560, 4095, "Wanna hear the latest health craze for middle-aged men?"),
    panel_text("Label5", 120, 1920, 2775, "visit www.newpills.example"),
    panel_text("Label6", 120, 2280, 2535, kClosing),
};

constexpr ControlDescription kMessage2Controls[] = {
    panel(120, 120, 6135, 3255, SystemColour::HighlightText, 2, "Message text"),
    button("Command1", "Details", 1320, 3480, 1575, 375, 0, kShowDetail2),
    button("Command2", "Cancel", 3480, 3480, 1575, 375, 1, kHideMessage2),
    panel_text("Label1", 120, 120, 2175, "From: xxx@bulk.example"),
    panel_text("Label2", 120, 480, 2775, "To:  sam@customer.example"),
    panel_text("Label8", 120, 840, 3735, "Subject:  Visit XXX Adult Sites Today!!!!!!!!!!!!!!"),
    panel_text("Label3", 120, 1200, 855, "Hey,"),
    panel_text("Label4", 120, 1560, 4095, "Go here for the best adult entertainment!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label5", 120, 1920, 2775, "www.adultsites.example"),
    panel_text("Label6", 120, 2280, 2535, kClosing),
};

// ---------------------------------------------------------------- frmDetailN

// The three windows were laid out separately, so names, boxes and focus
// orders differ between them; each array follows its own window. The
// category names and the rule prompt sit outside the focus order.
constexpr std::string_view kNoRule = "No Rule in Archive.";
constexpr std::string_view kAdult = "Adult Oriented";
constexpr std::string_view kHomeBusiness = "Home-Based Business";
constexpr std::string_view kHealth = "Health Related";
constexpr std::string_view kWriteRule = "Write Rule:";

constexpr ControlDescription kDetail0Controls[] = {
    panel(120, 120, 6015, 1935, SystemColour::HighlightText, 0, "Attack summary"),
    panel_text("Label4", 120, 120, 5775, "1000 Messages Sent with the same Body."),
    panel_text("Label5", 120, 600, 3135, "Message I.D. is 19992731020"),
    panel_text("Label6", 120, 1080, 2655, kNoRule),
    category_box("Check1", 2160, 4, kAdult),
    label("Label1", 480, 2160, 1095, 255, kAdult),
    category_box("Check2", 2520, 5, kHomeBusiness),
    label("Label2", 480, 2520, 1695, 255, kHomeBusiness),
    category_box("Check3", 2880, 6, kHealth),
    label("Label3", 480, 2880, 1215, 255, kHealth),
    button("Command3", "View Message", 4560, 2160, 1575, 375, 14, kShowMessage0),
    label("Label7", 120, 3360, 855, 255, kWriteRule),
    rule_field(6015, 1),
    button("Command1", "Store", 1200, 4320, 1695, 375, 2, kStore0),
    button("Command2", "Cancel", 3360, 4320, 1695, 375, 3, kUnloadDetail0),
};

// Label4 is a control array here: element 1 is the count line in the panel,
// element 0 the third category's name on the form.
constexpr ControlDescription kDetail1Controls[] = {
    panel(120, 120, 6015, 1935, SystemColour::HighlightText, 1, "Attack summary"),
    panel_text("Label4", 1, 0, 120, 3135, "200 Messages Sent with the same Body."),
    panel_text("Label5", 0, 720, 2295, "Message I.D. is 19992731023"),
    panel_text("Label6", 0, 1320, 1455, kNoRule),
    category_box("Check1", 2280, 2, kAdult),
    label("Label2", 480, 2280, 1095, 255, kAdult),
    category_box("Check2", 2640, 3, kHomeBusiness),
    label("Label3", 480, 2640, 1695, 255, kHomeBusiness),
    category_box("Check3", 3000, 4, kHealth),
    label("Label4", 0, 480, 3000, 1215, 255, kHealth),
    button("Command3", "View Message", 4560, 2160, 1575, 375, 14, kShowMessage1),
    label("Label1", 120, 3360, 855, 375, kWriteRule),
    rule_field(6135, 0),
    button("Command1", "Store", 1080, 4320, 1695, 375, 6, kStore1),
    button("Command2", "Cancel", 3360, 4320, 1695, 375, 7, kUnloadDetail1),
};

constexpr ControlDescription kDetail2Controls[] = {
    panel(120, 120, 6135, 2055, SystemColour::CaptionText, 0, "Attack summary"),
    panel_text("Label4", 1, 0, 120, 3135, "534 Messages Sent with the same Body."),
    panel_text("Label5", 0, 840, 2295, "Message I.D. is 19992731019"),
    panel_text("Label6", 0, 1560, 1455, kNoRule),
    category_box("Check1", 2280, 4, kAdult),
    label("Label2", 480, 2280, 1095, 255, kAdult),
    category_box("Check2", 2640, 5, kHomeBusiness),
    label("Label3", 480, 2640, 1695, 255, kHomeBusiness),
    category_box("Check3", 3000, 6, kHealth),
    label("Label4", 0, 480, 3000, 1215, 255, kHealth),
    button("Command3", "View Message", 4680, 2280, 1575, 375, 14, kShowMessage2),
    label("Label1", 120, 3360, 975, 255, kWriteRule),
    rule_field(6135, 3),
    button("Command1", "Store", 1080, 4200, 1695, 375, 1, kStore2),
    button("Command2", "Cancel", 3600, 4200, 1695, 375, 2, kUnloadDetail2),
};

// ---------------------------------------------------------------- frmStore

constexpr ControlDescription kStoreControls[] = {
    {.Name = "Label1", .Kind = Label, .Left = 480, .Top = 120, .Width = 2655, .Height = 255,
     .Caption = "Rule for Attack Stored.", .Alignment = TextAlignment::Center, .Font = FontSpec{.points = 12},
     .TabIndex = 0},
    button("Command1", "OK", 1080, 600, 1335, 375, 1, kHideStore),
};

} // namespace

extern const FormDescription frmAlert;
constexpr FormDescription frmAlert{
    .Name = FormId::frmAlert,
    .Caption = "Alert Window",
    .ClientLeft = 180,
    .ClientTop = 6660,
    .ClientWidth = 8160,
    .ClientHeight = 4035,
    .Controls = kAlertControls,
};
static_assert(is_well_formed(frmAlert));

// Each a little lower than the one before, along the right edge.
extern const FormDescription frmMessage0;
constexpr FormDescription frmMessage0{
    .Name = FormId::frmMessage0,
    .Caption = "Attack 1000000",
    .ClientLeft = 8820,
    .ClientTop = 5745,
    .ClientWidth = 6390,
    .ClientHeight = 3915,
    .Controls = kMessage0Controls,
};
static_assert(is_well_formed(frmMessage0));

extern const FormDescription frmMessage1;
constexpr FormDescription frmMessage1{
    .Name = FormId::frmMessage1,
    .Caption = "Attack 1000001",
    .ClientLeft = 8805,
    .ClientTop = 6315,
    .ClientWidth = 6390,
    .ClientHeight = 3915,
    .Controls = kMessage1Controls,
};
static_assert(is_well_formed(frmMessage1));

extern const FormDescription frmMessage2;
constexpr FormDescription frmMessage2{
    .Name = FormId::frmMessage2,
    .Caption = "Attack 1000002",
    .ClientLeft = 8805,
    .ClientTop = 6825,
    .ClientWidth = 6390,
    .ClientHeight = 3885,
    .Controls = kMessage2Controls,
};
static_assert(is_well_formed(frmMessage2));

// The three detail windows share one place at the top right.
extern const FormDescription frmDetail0;
constexpr FormDescription frmDetail0{
    .Name = FormId::frmDetail0,
    .Caption = "Spam Details for Attack 1000000",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6330,
    .ClientHeight = 4755,
    .Controls = kDetail0Controls,
};
static_assert(is_well_formed(frmDetail0));

extern const FormDescription frmDetail1;
constexpr FormDescription frmDetail1{
    .Name = FormId::frmDetail1,
    .Caption = "Spam Details for Attack 1000001",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6330,
    .ClientHeight = 4785,
    .Controls = kDetail1Controls,
};
static_assert(is_well_formed(frmDetail1));

extern const FormDescription frmDetail2;
constexpr FormDescription frmDetail2{
    .Name = FormId::frmDetail2,
    .Caption = "Spam Details for Attack 1000002",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6360,
    .ClientHeight = 4695,
    .Controls = kDetail2Controls,
};
static_assert(is_well_formed(frmDetail2));

// Centred on the screen, so the stored corner is never used.
extern const FormDescription frmStore;
constexpr FormDescription frmStore{
    .Name = FormId::frmStore,
    .Caption = "Rule Stored",
    .ClientLeft = 5640,
    .ClientTop = 4605,
    .ClientWidth = 3510,
    .ClientHeight = 1125,
    .MinButton = false,
    .StartUpPosition = StartUpPlacement::CenterScreen,
    .Controls = kStoreControls,
};
static_assert(is_well_formed(frmStore));

} // namespace tarn::forms
