#pragma once

// The rules waiting for approval, the commit and delete questions, and the
// notices that follow a "Yes". Nothing here changes any data: the list shows
// the same three rules on every opening.

#include "build.hpp"

namespace tarn::forms {

namespace rules_parts {

using F = FormId;

inline constexpr EventAction kAskCommit[] = {Show(F::frmCommitQues)};
inline constexpr EventAction kAskDelete[] = {Show(F::frmDeleteQues)};
inline constexpr EventAction kHideRules[] = {Hide(F::frmRules)};

// Both confirmations hide the question and the list, in opposite orders. A
// list closed by its close box meanwhile is loaded invisibly by the Hide.
inline constexpr EventAction kCommitYes[] = {Show(F::frmCommit), Hide(F::frmCommitQues), Hide(F::frmRules)};
inline constexpr EventAction kCommitNo[] = {Hide(F::frmCommitQues)};
inline constexpr EventAction kDeleteYes[] = {Show(F::frmDelete), Hide(F::frmRules), Hide(F::frmDeleteQues)};
inline constexpr EventAction kDeleteNo[] = {Hide(F::frmDeleteQues)};

inline constexpr EventAction kCommitOk[] = {Hide(F::frmCommit)};
inline constexpr EventAction kDeleteOk[] = {Hide(F::frmDelete)};

constexpr ControlDescription rule(Id id, Twips top, std::string_view caption)
{
    return panel_text(id, {120, top, 5775, 255}, caption);
}

inline constexpr ControlDescription kRulesControls[] = {
    panel({120, 120, 6015, 1455}, SystemColour::HighlightText, 0, "Pending rules"),
    // Header patterns: a caret, "From:", two spaces, the sender.
    rule("Label1", 120, "^From:  offers@bargain-mailer.example"),
    rule("Label2", 600, "^From:  winner@lucky-draw.example"),
    rule("Label3", 1080, "^From:  sales@cheap-pills.example"),
    button("Command1", {120, 1680, 1695, 375}, "Commit", 1, kAskCommit),
    button("Command2", {2280, 1680, 1695, 375}, "Delete", 2, kAskDelete),
    button("Command3", {4440, 1680, 1695, 375}, "Cancel", 3, kHideRules),
};

// The question takes the last place in the focus order so that "Yes" has the
// focus at once: Enter or Space confirms.
constexpr ControlDescription question(std::string_view caption)
{
    return centred_label("Label1", {240, 120, 3255, 495}, caption, 2, FontSpec{.points = 9.75});
}

constexpr ControlDescription yes(Reaction click) { return button("Command1", {240, 840, 1455, 375}, "Yes", 0, click); }
constexpr ControlDescription no(Reaction click) { return button("Command2", {2040, 840, 1455, 375}, "No", 1, click); }

inline constexpr ControlDescription kCommitQuesControls[] = {
    question("Are you sure you want to commit the rules?"),
    yes(kCommitYes),
    no(kCommitNo),
};

inline constexpr ControlDescription kDeleteQuesControls[] = {
    question("Are you sure you want to delete the rules?"),
    yes(kDeleteYes),
    no(kDeleteNo),
};

inline constexpr ControlDescription kCommitControls[] = {
    centred_label("Label1", {360, 240, 3255, 255}, "The rules have been successfully committed", 0),
    button("Command1", {1200, 720, 1575, 375}, "OK", 1, kCommitOk),
};

inline constexpr ControlDescription kDeleteControls[] = {
    centred_label("Label1", {120, 240, 2415, 255}, "The rules have been deleted.", 0),
    button("Command1", {720, 600, 1215, 375}, "OK", 1, kDeleteOk),
};

} // namespace rules_parts

inline constexpr FormDescription frmRules{
    .Name = FormId::frmRules,
    .Caption = "Rules Pending",
    .ClientLeft = 8595,
    .ClientTop = 420,
    .ClientWidth = 6240,
    .ClientHeight = 2175,
    .Controls = rules_parts::kRulesControls,
};

inline constexpr FormDescription frmCommitQues{
    .Name = FormId::frmCommitQues,
    .Caption = "Attention!",
    .ClientLeft = 5970,
    .ClientTop = 5535,
    .ClientWidth = 3720,
    .ClientHeight = 1275,
    .MinButton = false,
    .Controls = rules_parts::kCommitQuesControls,
};

inline constexpr FormDescription frmDeleteQues{
    .Name = FormId::frmDeleteQues,
    .Caption = "Attention!",
    .ClientLeft = 5970,
    .ClientTop = 5520,
    .ClientWidth = 3720,
    .ClientHeight = 1275,
    .MinButton = false,
    .Controls = rules_parts::kDeleteQuesControls,
};

inline constexpr FormDescription frmCommit{
    .Name = FormId::frmCommit,
    .Caption = "Rules Committed",
    .ClientLeft = 5775,
    .ClientTop = 5355,
    .ClientWidth = 3990,
    .ClientHeight = 1155,
    .MinButton = false,
    .Controls = rules_parts::kCommitControls,
};

inline constexpr FormDescription frmDelete{
    .Name = FormId::frmDelete,
    .Caption = "Rules Deleted",
    .ClientLeft = 6315,
    .ClientTop = 5355,
    .ClientWidth = 2670,
    .ClientHeight = 1185,
    .MinButton = false,
    .Controls = rules_parts::kDeleteControls,
};

} // namespace tarn::forms
