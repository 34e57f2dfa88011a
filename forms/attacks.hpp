#pragma once

// Attack review: the alert window's attack table, one sample message and one
// detail view per attack, and the notice that acknowledges a stored rule.
//
// Nothing the operator enters here is read. A detail window is always
// unloaded when it closes, so its rule text and ticks last only while it
// stays open; the message windows and the notice are hidden and come back as
// they were left.

#include "build.hpp"

namespace tarn::forms {

namespace attacks_parts {

using F = FormId;

// The box alone: at 255 twips wide its caption (its own name) stays out of
// sight, and the category is named by the label beside it, which is also
// what a screen reader calls the box.
constexpr ControlDescription category_box(Id id, Twips top, int tab_index, std::string_view category)
{
    return check_box(id, {120, top, 255, 255}, id.name, tab_index, category);
}

constexpr ControlDescription rule_field(Twips width, int tab_index)
{
    return text_box("Text1", {120, 3720, width, 375}, tab_index, "Write Rule");
}

// ---------------------------------------------------------------- reactions

inline constexpr EventAction kShowMessage0[] = {Show(F::frmMessage0)};
inline constexpr EventAction kShowMessage1[] = {Show(F::frmMessage1)};
inline constexpr EventAction kShowMessage2[] = {Show(F::frmMessage2)};
inline constexpr EventAction kShowDetail0[] = {Show(F::frmDetail0)};
inline constexpr EventAction kShowDetail1[] = {Show(F::frmDetail1)};
inline constexpr EventAction kShowDetail2[] = {Show(F::frmDetail2)};

// The table holds nothing that changes, so hiding it loses nothing.
inline constexpr EventAction kHideAlert[] = {Hide(F::frmAlert)};

inline constexpr EventAction kHideMessage0[] = {Hide(F::frmMessage0)};
inline constexpr EventAction kHideMessage1[] = {Hide(F::frmMessage1)};
inline constexpr EventAction kHideMessage2[] = {Hide(F::frmMessage2)};

// The notice comes first so it is the window left in front. The detail
// window is unloaded, discarding what was typed and ticked; the message
// window is hidden even if it was never opened, which loads it invisibly.
inline constexpr EventAction kStore0[] = {Show(F::frmStore), Unload(F::frmDetail0), Hide(F::frmMessage0)};
inline constexpr EventAction kStore1[] = {Show(F::frmStore), Unload(F::frmDetail1), Hide(F::frmMessage1)};
inline constexpr EventAction kStore2[] = {Show(F::frmStore), Unload(F::frmDetail2), Hide(F::frmMessage2)};

inline constexpr EventAction kUnloadDetail0[] = {Unload(F::frmDetail0)};
inline constexpr EventAction kUnloadDetail1[] = {Unload(F::frmDetail1)};
inline constexpr EventAction kUnloadDetail2[] = {Unload(F::frmDetail2)};

// Hidden, not unloaded: a later "Store" shows it where the operator left it.
inline constexpr EventAction kHideStore[] = {Hide(F::frmStore)};

// ---------------------------------------------------------------- frmAlert

// The panel's links and subjects come after the form-level controls; the
// lines rule its top 1080 twips into three rows and four columns.
inline constexpr ControlDescription kAlertControls[] = {
    label("Label1", {480, 240, 975, 255}, "Attack I.D.", 1),
    centred_label("Label2", {2040, 240, 3255, 255}, "Subject", 2),
    label("Label3", {6000, 240, 495, 255}, "Details", 3),
    label("Label4", {6840, 240, 735, 255}, "Rule I.D.", 4),
    panel({360, 600, 7335, 2775}, SystemColour::HighlightText, 6, "Attack table"),
    button("AlertClose", {6120, 3480, 1575, 375}, "Close", 0, kHideAlert),

    panel_link("Message0", {120, 120, 735, 255}, "1000000", kShowMessage0),
    panel_link("Message1", {120, 480, 735, 255}, "1000001", kShowMessage1),
    panel_link("Message2", {120, 840, 735, 255}, "1000002", kShowMessage2),
    panel_text("Label6", {2040, 120, 2775, 255}, "Make Money at home!!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label7", {2040, 480, 2775, 255}, "The new Viagara!!!!!!!!!!!!!!!!!!!!!!!!"),
    panel_text("Label8", {2040, 840, 2775, 255}, "Visit XXX Adult Sites Today!!!!!!!!!!!!!!"),
    panel_link("Detail0", {5640, 120, 375, 255}, "1000", kShowDetail0),
    panel_link("Detail1", {5640, 480, 495, 255}, "200", kShowDetail1),
    panel_link("Detail2", {5640, 840, 375, 255}, "534", kShowDetail2),
    panel_line("Line1", {0, 360, 7320, 360}),
    panel_line("Line2", {0, 720, 7320, 720}),
    panel_line("Line3", {0, 1080, 7320, 1080}),
    panel_line("Line4", {1200, 0, 1200, 1080}),
    panel_line("Line5", {5520, 0, 5520, 1080}),
    panel_line("Line6", {6240, 0, 6240, 1080}),
};

// ---------------------------------------------------------------- frmMessageN

// The addresses and web hosts are invented, under reserved example domains:
// the senders share one sending domain, the recipients one customer domain.
// Each line fits its label at the default 8.25 pt.
inline constexpr std::string_view kClosing = "Do it Today!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

// One line of the message, all at the panel's left margin.
constexpr ControlDescription message_line(Id id, Twips top, Twips width, std::string_view caption)
{
    return panel_text(id, {120, top, width, 255}, caption);
}

inline constexpr ControlDescription kMessage0Controls[] = {
    panel({120, 120, 6135, 3255}, SystemColour::HighlightText, 0, "Message text"),
    button("Command1", {1320, 3480, 1575, 375}, "Details", 1, kShowDetail0),
    button("Command2", {3480, 3480, 1575, 375}, "Cancel", 2, kHideMessage0),
    message_line("Label1", 120, 2175, "From: cash@bulk.example"),
    message_line("Label2", 480, 2775, "To:  lee@customer.example"),
    message_line("Label7", 840, 3615, "Subject:  Make Money at home!!!!!!!!!!!!!!!!!!!!!!!!!"),
    message_line("Label3", 1200, 855, "Hey,"),
    message_line("Label4", 1560, 3015, "Make moeny fast and easy at home"),
    message_line("Label5", 1920, 2775, "visit www.homecash.example"),
    message_line("Label6", 2280, 2535, kClosing),
};

inline constexpr ControlDescription kMessage1Controls[] = {
    panel({120, 120, 6135, 3255}, SystemColour::HighlightText, 2, "Message text"),
    button("Command1", {1320, 3480, 1575, 375}, "Details", 0, kShowDetail1),
    button("Command2", {3480, 3480, 1575, 375}, "Cancel", 1, kHideMessage1),
    message_line("Label1", 120, 2175, "From: pills@bulk.example"),
    message_line("Label2", 480, 2775, "To:  kim@customer.example"),
    message_line("Label8", 840, 3495, "Subject:  The new Viagara!!!!!!!!!!!!!!!!!!!!!!!!"),
    message_line("Label3", 1200, 855, "Hey,"),
    message_line("Label4", 1560, 4095, "Wanna hear the latest health craze for middle-aged men?"),
    message_line("Label5", 1920, 2775, "visit www.newpills.example"),
    message_line("Label6", 2280, 2535, kClosing),
};

inline constexpr ControlDescription kMessage2Controls[] = {
    panel({120, 120, 6135, 3255}, SystemColour::HighlightText, 2, "Message text"),
    button("Command1", {1320, 3480, 1575, 375}, "Details", 0, kShowDetail2),
    button("Command2", {3480, 3480, 1575, 375}, "Cancel", 1, kHideMessage2),
    message_line("Label1", 120, 2175, "From: xxx@bulk.example"),
    message_line("Label2", 480, 2775, "To:  sam@customer.example"),
    message_line("Label8", 840, 3735, "Subject:  Visit XXX Adult Sites Today!!!!!!!!!!!!!!"),
    message_line("Label3", 1200, 855, "Hey,"),
    message_line("Label4", 1560, 4095, "Go here for the best adult entertainment!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
    message_line("Label5", 1920, 2775, "www.adultsites.example"),
    message_line("Label6", 2280, 2535, kClosing),
};

// ---------------------------------------------------------------- frmDetailN

// The three windows were laid out separately, so names, boxes and focus
// orders differ between them; each array follows its own window. The
// category names and the rule prompt sit outside the focus order.
inline constexpr std::string_view kNoRule = "No Rule in Archive.";
inline constexpr std::string_view kAdult = "Adult Oriented";
inline constexpr std::string_view kHomeBusiness = "Home-Based Business";
inline constexpr std::string_view kHealth = "Health Related";
inline constexpr std::string_view kWriteRule = "Write Rule:";

inline constexpr ControlDescription kDetail0Controls[] = {
    panel({120, 120, 6015, 1935}, SystemColour::HighlightText, 0, "Attack summary"),
    panel_text("Label4", {120, 120, 5775, 255}, "1000 Messages Sent with the same Body."),
    panel_text("Label5", {120, 600, 3135, 255}, "Message I.D. is 19992731020"),
    panel_text("Label6", {120, 1080, 2655, 255}, kNoRule),
    category_box("Check1", 2160, 4, kAdult),
    label("Label1", {480, 2160, 1095, 255}, kAdult),
    category_box("Check2", 2520, 5, kHomeBusiness),
    label("Label2", {480, 2520, 1695, 255}, kHomeBusiness),
    category_box("Check3", 2880, 6, kHealth),
    label("Label3", {480, 2880, 1215, 255}, kHealth),
    button("Command3", {4560, 2160, 1575, 375}, "View Message", 14, kShowMessage0),
    label("Label7", {120, 3360, 855, 255}, kWriteRule),
    rule_field(6015, 1),
    button("Command1", {1200, 4320, 1695, 375}, "Store", 2, kStore0),
    button("Command2", {3360, 4320, 1695, 375}, "Cancel", 3, kUnloadDetail0),
};

// Label4 is a control array here: element 1 is the count line in the panel,
// element 0 the third category's name on the form.
inline constexpr ControlDescription kDetail1Controls[] = {
    panel({120, 120, 6015, 1935}, SystemColour::HighlightText, 1, "Attack summary"),
    panel_text({"Label4", 1}, {0, 120, 3135, 255}, "200 Messages Sent with the same Body."),
    panel_text("Label5", {0, 720, 2295, 255}, "Message I.D. is 19992731023"),
    panel_text("Label6", {0, 1320, 1455, 255}, kNoRule),
    category_box("Check1", 2280, 2, kAdult),
    label("Label2", {480, 2280, 1095, 255}, kAdult),
    category_box("Check2", 2640, 3, kHomeBusiness),
    label("Label3", {480, 2640, 1695, 255}, kHomeBusiness),
    category_box("Check3", 3000, 4, kHealth),
    label({"Label4", 0}, {480, 3000, 1215, 255}, kHealth),
    button("Command3", {4560, 2160, 1575, 375}, "View Message", 14, kShowMessage1),
    label("Label1", {120, 3360, 855, 375}, kWriteRule),
    rule_field(6135, 0),
    button("Command1", {1080, 4320, 1695, 375}, "Store", 6, kStore1),
    button("Command2", {3360, 4320, 1695, 375}, "Cancel", 7, kUnloadDetail1),
};

inline constexpr ControlDescription kDetail2Controls[] = {
    panel({120, 120, 6135, 2055}, SystemColour::CaptionText, 0, "Attack summary"),
    panel_text({"Label4", 1}, {0, 120, 3135, 255}, "534 Messages Sent with the same Body."),
    panel_text("Label5", {0, 840, 2295, 255}, "Message I.D. is 19992731019"),
    panel_text("Label6", {0, 1560, 1455, 255}, kNoRule),
    category_box("Check1", 2280, 4, kAdult),
    label("Label2", {480, 2280, 1095, 255}, kAdult),
    category_box("Check2", 2640, 5, kHomeBusiness),
    label("Label3", {480, 2640, 1695, 255}, kHomeBusiness),
    category_box("Check3", 3000, 6, kHealth),
    label({"Label4", 0}, {480, 3000, 1215, 255}, kHealth),
    button("Command3", {4680, 2280, 1575, 375}, "View Message", 14, kShowMessage2),
    label("Label1", {120, 3360, 975, 255}, kWriteRule),
    rule_field(6135, 3),
    button("Command1", {1080, 4200, 1695, 375}, "Store", 1, kStore2),
    button("Command2", {3600, 4200, 1695, 375}, "Cancel", 2, kUnloadDetail2),
};

// ---------------------------------------------------------------- frmStore

inline constexpr ControlDescription kStoreControls[] = {
    centred_label("Label1", {480, 120, 2655, 255}, "Rule for Attack Stored.", 0, FontSpec{.points = 12}),
    button("Command1", {1080, 600, 1335, 375}, "OK", 1, kHideStore),
};

} // namespace attacks_parts

inline constexpr FormDescription frmAlert{
    .Name = FormId::frmAlert,
    .Caption = "Alert Window",
    .ClientLeft = 180,
    .ClientTop = 6660,
    .ClientWidth = 8160,
    .ClientHeight = 4035,
    .Controls = attacks_parts::kAlertControls,
};

// Each a little lower than the one before, along the right edge.
inline constexpr FormDescription frmMessage0{
    .Name = FormId::frmMessage0,
    .Caption = "Attack 1000000",
    .ClientLeft = 8820,
    .ClientTop = 5745,
    .ClientWidth = 6390,
    .ClientHeight = 3915,
    .Controls = attacks_parts::kMessage0Controls,
};

inline constexpr FormDescription frmMessage1{
    .Name = FormId::frmMessage1,
    .Caption = "Attack 1000001",
    .ClientLeft = 8805,
    .ClientTop = 6315,
    .ClientWidth = 6390,
    .ClientHeight = 3915,
    .Controls = attacks_parts::kMessage1Controls,
};

inline constexpr FormDescription frmMessage2{
    .Name = FormId::frmMessage2,
    .Caption = "Attack 1000002",
    .ClientLeft = 8805,
    .ClientTop = 6825,
    .ClientWidth = 6390,
    .ClientHeight = 3885,
    .Controls = attacks_parts::kMessage2Controls,
};

// The three detail windows share one place at the top right.
inline constexpr FormDescription frmDetail0{
    .Name = FormId::frmDetail0,
    .Caption = "Spam Details for Attack 1000000",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6330,
    .ClientHeight = 4755,
    .Controls = attacks_parts::kDetail0Controls,
};

inline constexpr FormDescription frmDetail1{
    .Name = FormId::frmDetail1,
    .Caption = "Spam Details for Attack 1000001",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6330,
    .ClientHeight = 4785,
    .Controls = attacks_parts::kDetail1Controls,
};

inline constexpr FormDescription frmDetail2{
    .Name = FormId::frmDetail2,
    .Caption = "Spam Details for Attack 1000002",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6360,
    .ClientHeight = 4695,
    .Controls = attacks_parts::kDetail2Controls,
};

// Centred on the screen, so the stored corner is never used.
inline constexpr FormDescription frmStore{
    .Name = FormId::frmStore,
    .Caption = "Rule Stored",
    .ClientLeft = 5640,
    .ClientTop = 4605,
    .ClientWidth = 3510,
    .ClientHeight = 1125,
    .MinButton = false,
    .StartUpPosition = StartUpPlacement::CenterScreen,
    .Controls = attacks_parts::kStoreControls,
};

} // namespace tarn::forms
