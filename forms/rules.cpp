// The rules waiting for approval, the commit and delete questions, and the
// notices that follow a "Yes". Nothing here changes any data: the list shows
// the same three rules on every opening.

#include "catalogue.hpp"

namespace tarn::forms {

namespace {

using enum ControlKind;
using F = FormId;

// Commit and Delete only open their question. The list stays open behind it, and "No" returns to
// it unchanged.
constexpr EventAction kAskCommit[] = {Show(F::frmCommitQues)};
constexpr EventAction kAskDelete[] = {Show(F::frmDeleteQues)};
// Cancel hides the list and leaves it loaded; the console's link shows it again.
constexpr EventAction kHideRules[] = {Hide(F::frmRules)};

// Both confirmations hide the question and the list, in opposite orders. A
// list closed by its close box meanwhile is loaded invisibly by the Hide.
constexpr EventAction kCommitYes[] = {Show(F::frmCommit), Hide(F::frmCommitQues), Hide(F::frmRules)};
constexpr EventAction kCommitNo[] = {Hide(F::frmCommitQues)};
// The notice is shown before the list and the question are hidden, so one window of this exchange
// is on screen at every step. Keep Show first when changing either "Yes".
constexpr EventAction kDeleteYes[] = {Show(F::frmDelete), Hide(F::frmRules), Hide(F::frmDeleteQues)};
constexpr EventAction kDeleteNo[] = {Hide(F::frmDeleteQues)};

// OK ends the exchange by hiding the notice alone, since "Yes" has already hidden the question and
// the list.
constexpr EventAction kCommitOk[] = {Hide(F::frmCommit)};
constexpr EventAction kDeleteOk[] = {Hide(F::frmDelete)};

// Top counts from the inside of the panel, not from the form. The panel is 1455 high and its
// border takes 15 twips on each side, which leaves 1425; the lowest rule ends at 1080 + 255 =
// 1335. A fourth rule at the same 480 spacing would need a taller panel, with the buttons moved
// down.
constexpr ControlDescription rule(std::string_view name, Twips top, std::string_view caption)
{
    return {.Name = name, .Kind = Label, .Container = "Picture1", .Left = 120, .Top = top, .Width = 5775, .Height = 255,
            .Caption = caption, .BackStyle = LabelBackStyle::Transparent};
}

// The panel and the three buttons share their outer edges: the panel runs from 120 to 6135, and
// the last button ends at 4440 + 1695 = 6135. The buttons start 2160 apart, so a change of width
// or position has to be carried through all of them.
constexpr ControlDescription kRulesControls[] = {
    {.Name = "Picture1", .Kind = PictureBox, .Left = 120, .Top = 120, .Width = 6015, .Height = 1455,
     .BackColor = SystemColour::HighlightText, .TabIndex = 0, .AccessibleName = "Pending rules"},
    // Header patterns: a caret, "From:", two spaces, the sender.
    rule("Label1", 120, "^From:  offers@bargain-mailer.example"),
    rule("Label2", 600, "^From:  winner@lucky-draw.example"),
    rule("Label3", 1080, "^From:  sales@cheap-pills.example"),
    {.Name = "Command1", .Kind = CommandButton, .Left = 120, .Top = 1680, .Width = 1695, .Height = 375,
     .Caption = "Commit", .TabIndex = 1, .Click = kAskCommit},
    {.Name = "Command2", .Kind = CommandButton, .Left = 2280, .Top = 1680, .Width = 1695, .Height = 375,
     .Caption = "Delete", .TabIndex = 2, .Click = kAskDelete},
    {.Name = "Command3", .Kind = CommandButton, .Left = 4440, .Top = 1680, .Width = 1695, .Height = 375,
     .Caption = "Cancel", .TabIndex = 3, .Click = kHideRules},
};

// The question takes the last place in the focus order so that "Yes" has the
// focus at once: Enter or Space confirms.
constexpr ControlDescription question(std::string_view caption)
{
    // The text box runs from 240 to 3495, the outer edges of the two buttons below, so the centred
    // caption sits over the middle of the pair.
    return {.Name = "Label1", .Kind = Label, .Left = 240, .Top = 120, .Width = 3255, .Height = 495,
            .Caption = caption, .Alignment = TextAlignment::Center, .Font = FontSpec{.points = 9.75}, .TabIndex = 2};
}

// The caller supplies the steps, because committing and deleting hide their windows in different
// orders.
constexpr ControlDescription yes(Reaction click)
{
    return {.Name = "Command1", .Kind = CommandButton, .Left = 240, .Top = 840, .Width = 1455, .Height = 375,
            .Caption = "Yes", .TabIndex = 0, .Click = click};
}

constexpr ControlDescription no(Reaction click)
{
    return {.Name = "Command2", .Kind = CommandButton, .Left = 2040, .Top = 840, .Width = 1455, .Height = 375,
            .Caption = "No", .TabIndex = 1, .Click = click};
}

// Both questions reuse the names Label1, Command1 and Command2. Names have to be unique only
// within one form, which is what lets the same three builders serve both.
constexpr ControlDescription kCommitQuesControls[] = {
    question("Are you sure you want to commit the rules?"),
    yes(kCommitYes),
    no(kCommitNo),
};

constexpr ControlDescription kDeleteQuesControls[] = {
    question("Are you sure you want to delete the rules?"),
    yes(kDeleteYes),
    no(kDeleteNo),
};

// Label and button are each centred to within a pixel: the label leaves 360 on the left and 3990 -
// 3615 = 375 on the right. A longer caption needs a wider label and form together.
constexpr ControlDescription kCommitControls[] = {
    {.Name = "Label1", .Kind = Label, .Left = 360, .Top = 240, .Width = 3255, .Height = 255,
     .Caption = "The rules have been successfully committed", .Alignment = TextAlignment::Center, .TabIndex = 0},
    {.Name = "Command1", .Kind = CommandButton, .Left = 1200, .Top = 720, .Width = 1575, .Height = 375,
     .Caption = "OK", .TabIndex = 1, .Click = kCommitOk},
};

constexpr ControlDescription kDeleteControls[] = {
    {.Name = "Label1", .Kind = Label, .Left = 120, .Top = 240, .Width = 2415, .Height = 255,
     .Caption = "The rules have been deleted.", .Alignment = TextAlignment::Center, .TabIndex = 0},
    {.Name = "Command1", .Kind = CommandButton, .Left = 720, .Top = 600, .Width = 1215, .Height = 375,
     .Caption = "OK", .TabIndex = 1, .Click = kDeleteOk},
};

} // namespace

// A constexpr object at namespace scope is private to its source file unless it was declared
// extern first, hence the declaration ahead of each form.
extern const FormDescription frmRules;
// Opens to the right of the console, whose client area ends at 120 + 8190 = 8310. This one ends at
// 8595 + 6240 = 14835, within the 15210 the screen check allows, so it can grow by only 375 twips,
// or 25 pixels.
constexpr FormDescription frmRules{
    .Name = FormId::frmRules,
    .Caption = "Rules Pending",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6240,
    .ClientHeight = 2175,
    .Controls = kRulesControls,
};
static_assert(is_well_formed(frmRules));

extern const FormDescription frmCommitQues;
// Opens below the list, whose client area ends at 420 + 2175 = 2595, so the rules can still be
// read while the question is up.
constexpr FormDescription frmCommitQues{
    .Name = FormId::frmCommitQues,
    .Caption = "Attention!",
    .ClientLeft = 5970,
    .ClientTop = 5535,
    .ClientWidth = 3720,
    .ClientHeight = 1275,
    .MinButton = false,
    .Controls = kCommitQuesControls,
};
static_assert(is_well_formed(frmCommitQues));

extern const FormDescription frmDeleteQues;
constexpr FormDescription frmDeleteQues{
    .Name = FormId::frmDeleteQues,
    .Caption = "Attention!",
    .ClientLeft = 5970,
    .ClientTop = 5520,
    .ClientWidth = 3720,
    .ClientHeight = 1275,
    .MinButton = false,
    .Controls = kDeleteQuesControls,
};
static_assert(is_well_formed(frmDeleteQues));

extern const FormDescription frmCommit;
constexpr FormDescription frmCommit{
    .Name = FormId::frmCommit,
    .Caption = "Rules Committed",
    .ClientLeft = 5775,
    .ClientTop = 5355,
    .ClientWidth = 3990,
    .ClientHeight = 1155,
    .MinButton = false,
    .Controls = kCommitControls,
};
static_assert(is_well_formed(frmCommit));

extern const FormDescription frmDelete;
// Narrower than the commit notice because its caption is shorter; both open at the same height.
constexpr FormDescription frmDelete{
    .Name = FormId::frmDelete,
    .Caption = "Rules Deleted",
    .ClientLeft = 6315,
    .ClientTop = 5355,
    .ClientWidth = 2670,
    .ClientHeight = 1185,
    .MinButton = false,
    .Controls = kDeleteControls,
};
static_assert(is_well_formed(frmDelete));

} // namespace tarn::forms
