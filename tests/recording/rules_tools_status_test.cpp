// The pending rules with their questions and notices, the two network tools,
// and the three status windows: every reaction, what survives a hide and what
// an unload discards, where the focus starts, and the table facts that are
// easy to mistype.

#include "recording/session.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormId;
using enum FormState;

struct Click {
    FormId form;
    const char* control;
};

// The console's links and the buttons that lead on from them.
constexpr Click kOpenRules{AlertSystem, "Rules"};
constexpr Click kOpenProbes{AlertSystem, "Probes"};
constexpr Click kOpenTraceroute{AlertSystem, "Traceroute"};
constexpr Click kOpenDeamon{AlertSystem, "Deamon"};
constexpr Click kOpenAcks{AlertSystem, "Acks"};
constexpr Click kOpenEscalation{AlertSystem, "Escalation"};
constexpr Click kCommit{frmRules, "Command1"};
constexpr Click kDelete{frmRules, "Command2"};
constexpr Click kCommitYes{frmCommitQues, "Command1"};
constexpr Click kDeleteYes{frmDeleteQues, "Command1"};
constexpr Click kShowProbes{frmProbes, "Command1"};
constexpr Click kTraceNow{frmTraceroute, "Command1"};

::testing::AssertionResult walk(Session& s, const std::vector<Click>& path)
{
    for (const Click& c : path) {
        if (!s.host.click(c.form, c.control))
            return ::testing::AssertionFailure() << "cannot click " << name_of(c.form) << "." << c.control;
    }
    return ::testing::AssertionSuccess();
}

const char* text(FormState st)
{
    switch (st) {
    case NotLoaded: return "NotLoaded";
    case Hidden: return "Hidden";
    case Visible: return "Visible";
    }
    return "?";
}

// Every form's state, readable in a failure message.
std::vector<std::string> states(const Session& s)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto f = static_cast<FormId>(i);
        out.push_back(std::string(name_of(f)) + "=" + text(s.state(f)));
    }
    return out;
}

std::size_t realised(const Session& s, FormId form)
{
    const auto r = s.host.calls_of(K::Realise);
    return static_cast<std::size_t>(std::count_if(r.begin(), r.end(), [&](const auto& c) { return c.form == form; }));
}

// ---------------------------------------------------------------------------
// Every reaction: the forms it names change as listed, no other form changes.

struct ReactionCase {
    const char* name;
    std::vector<Click> before;
    Click click;
    const char* caption; // what the operator reads on the button
    std::vector<std::pair<FormId, FormState>> changes;
};

class EveryReaction : public ::testing::TestWithParam<ReactionCase> {};

TEST_P(EveryReaction, ChangesOnlyTheFormsItNames)
{
    const ReactionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.before));
    const FormDescription& d = forms::description(c.click.form);
    const ControlIndex button = find_control(d, c.click.control);
    ASSERT_NE(button, kNoControl);
    EXPECT_EQ(d.Controls[button].Caption, c.caption);

    std::vector<std::string> expected = states(s);
    for (const auto& [form, state] : c.changes)
        expected[slot(form)] = std::string(name_of(form)) + "=" + text(state);

    ASSERT_TRUE(s.host.click(c.click.form, c.click.control));
    EXPECT_EQ(states(s), expected);
    EXPECT_FALSE(s.registry.ended());
}

INSTANTIATE_TEST_SUITE_P(
    AllTwelveWindows, EveryReaction,
    ::testing::Values(
        ReactionCase{"rules_commit", {kOpenRules}, kCommit, "Commit", {{frmCommitQues, Visible}}},
        ReactionCase{"rules_delete", {kOpenRules}, kDelete, "Delete", {{frmDeleteQues, Visible}}},
        ReactionCase{"rules_cancel", {kOpenRules}, {frmRules, "Command3"}, "Cancel", {{frmRules, Hidden}}},
        ReactionCase{"commit_yes",
                     {kOpenRules, kCommit},
                     kCommitYes,
                     "Yes",
                     {{frmCommit, Visible}, {frmCommitQues, Hidden}, {frmRules, Hidden}}},
        ReactionCase{"commit_no", {kOpenRules, kCommit}, {frmCommitQues, "Command2"}, "No", {{frmCommitQues, Hidden}}},
        ReactionCase{"delete_yes",
                     {kOpenRules, kDelete},
                     kDeleteYes,
                     "Yes",
                     {{frmDelete, Visible}, {frmDeleteQues, Hidden}, {frmRules, Hidden}}},
        ReactionCase{"delete_no", {kOpenRules, kDelete}, {frmDeleteQues, "Command2"}, "No", {{frmDeleteQues, Hidden}}},
        ReactionCase{"commit_ok", {kOpenRules, kCommit, kCommitYes}, {frmCommit, "Command1"}, "OK",
                     {{frmCommit, Hidden}}},
        ReactionCase{"delete_ok", {kOpenRules, kDelete, kDeleteYes}, {frmDelete, "Command1"}, "OK",
                     {{frmDelete, Hidden}}},
        ReactionCase{"probes_show", {kOpenProbes}, kShowProbes, "Show", {{frmProbes2, Visible}, {frmProbes, NotLoaded}}},
        ReactionCase{"probes_cancel", {kOpenProbes}, {frmProbes, "Command2"}, "Cancel", {{frmProbes, NotLoaded}}},
        ReactionCase{"probes2_ok", {kOpenProbes, kShowProbes}, {frmProbes2, "Command1"}, "OK", {{frmProbes2, Hidden}}},
        ReactionCase{"trace_now",
                     {kOpenTraceroute},
                     kTraceNow,
                     "Trace Now",
                     {{frmTraceroute2, Visible}, {frmTraceroute, NotLoaded}}},
        ReactionCase{"traceroute_cancel", {kOpenTraceroute}, {frmTraceroute, "Command2"}, "Cancel",
                     {{frmTraceroute, NotLoaded}}},
        ReactionCase{"traceroute2_ok", {kOpenTraceroute, kTraceNow}, {frmTraceroute2, "Command1"}, "OK",
                     {{frmTraceroute2, Hidden}}},
        ReactionCase{"deamon_close", {kOpenDeamon}, {frmDeamon, "Command1"}, "Close", {{frmDeamon, Hidden}}},
        ReactionCase{"acks_close", {kOpenAcks}, {frmAcks, "Command1"}, "Close", {{frmAcks, Hidden}}},
        ReactionCase{"escalation_close", {kOpenEscalation}, {frmEscalation, "Command1"}, "Close",
                     {{frmEscalation, Hidden}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The order in which the host sees windows appear and go.

struct OrderCase {
    const char* name;
    std::vector<Click> before;
    Click click;
    std::vector<std::pair<K, FormId>> calls; // realise, show, hide and destroy only
};

class WindowOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(WindowOrder, HostSeesTheStepsInTheirOrder)
{
    const OrderCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.before));
    s.host.clear_calls();
    ASSERT_TRUE(s.host.click(c.click.form, c.click.control));
    std::vector<std::pair<K, FormId>> seen;
    for (const auto& call : s.host.calls()) {
        if (call.kind == K::Realise || call.kind == K::Show || call.kind == K::Hide || call.kind == K::Destroy)
            seen.emplace_back(call.kind, call.form);
    }
    EXPECT_EQ(seen, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOrder,
    ::testing::Values(
        OrderCase{"commit_yes_hides_question_then_list",
                  {kOpenRules, kCommit},
                  kCommitYes,
                  {{K::Realise, frmCommit}, {K::Show, frmCommit}, {K::Hide, frmCommitQues}, {K::Hide, frmRules}}},
        OrderCase{"delete_yes_hides_list_then_question",
                  {kOpenRules, kDelete},
                  kDeleteYes,
                  {{K::Realise, frmDelete}, {K::Show, frmDelete}, {K::Hide, frmRules}, {K::Hide, frmDeleteQues}}},
        // The second time round the notice comes back from hiding.
        OrderCase{"commit_yes_again_reuses_the_notice",
                  {kOpenRules, kCommit, kCommitYes, {frmCommit, "Command1"}, kOpenRules, kCommit},
                  kCommitYes,
                  {{K::Show, frmCommit}, {K::Hide, frmCommitQues}, {K::Hide, frmRules}}},
        OrderCase{"show_opens_results_before_unloading_query",
                  {kOpenProbes},
                  kShowProbes,
                  {{K::Realise, frmProbes2}, {K::Show, frmProbes2}, {K::Destroy, frmProbes}}},
        OrderCase{"trace_now_opens_results_before_unloading_query",
                  {kOpenTraceroute},
                  kTraceNow,
                  {{K::Realise, frmTraceroute2}, {K::Show, frmTraceroute2}, {K::Destroy, frmTraceroute}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The two questions.

struct QuestionCase {
    const char* name;
    Click ask;
    FormId question;
    FormId notice;
    FormId other_question;
    FormId other_notice;
};

class Question : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(Question, YesWithBothOpenLeavesTheOtherQuestionUsable)
{
    const QuestionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, {kOpenRules, kCommit, kDelete}));
    ASSERT_TRUE(s.visible(frmCommitQues));
    ASSERT_TRUE(s.visible(frmDeleteQues));

    ASSERT_TRUE(s.host.click(c.question, "Command1"));
    EXPECT_EQ(s.state(frmRules), Hidden);
    EXPECT_EQ(s.state(c.question), Hidden);
    EXPECT_TRUE(s.visible(c.notice));
    EXPECT_TRUE(s.visible(c.other_question));

    // The list is already hidden; the other "Yes" still does all it should.
    ASSERT_TRUE(s.host.click(c.other_question, "Command1"));
    EXPECT_EQ(s.state(frmRules), Hidden);
    EXPECT_EQ(s.state(c.other_question), Hidden);
    EXPECT_TRUE(s.visible(c.other_notice));
    EXPECT_TRUE(s.visible(c.notice));
}

TEST_P(Question, YesAfterTheListWasClosedLoadsItInvisibly)
{
    const QuestionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, {kOpenRules, c.ask}));
    ASSERT_TRUE(s.host.close(frmRules));
    ASSERT_EQ(s.state(frmRules), NotLoaded);
    s.host.clear_calls();

    ASSERT_TRUE(s.host.click(c.question, "Command1"));
    EXPECT_EQ(s.state(frmRules), Hidden);
    EXPECT_EQ(realised(s, frmRules), 1u);
    for (const auto& call : s.host.calls_of(K::Show))
        EXPECT_NE(call.form, frmRules) << "the list must not appear";
    ASSERT_NE(s.host.window(frmRules), nullptr);
    EXPECT_FALSE(s.host.window(frmRules)->visible);
    EXPECT_TRUE(s.visible(c.notice));

    // The console link now shows that invisible instance.
    s.host.clear_calls();
    ASSERT_TRUE(s.host.click(kOpenRules.form, kOpenRules.control));
    EXPECT_TRUE(s.visible(frmRules));
    EXPECT_EQ(realised(s, frmRules), 0u);
}

TEST_P(Question, AskingTwiceOpensOneWindow)
{
    const QuestionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, {kOpenRules, c.ask}));
    s.host.clear_calls();
    ASSERT_TRUE(s.host.click(c.ask.form, c.ask.control));
    EXPECT_EQ(realised(s, c.question), 0u);
    ASSERT_EQ(s.host.calls().size(), 1u);
    EXPECT_EQ(s.host.calls()[0].kind, K::RaiseAndActivate);
    EXPECT_EQ(s.host.calls()[0].form, c.question);
}

INSTANTIATE_TEST_SUITE_P(CommitAndDelete, Question,
                         ::testing::Values(QuestionCase{"commit", kCommit, frmCommitQues, frmCommit, frmDeleteQues,
                                                        frmDelete},
                                           QuestionCase{"delete", kDelete, frmDeleteQues, frmDelete, frmCommitQues,
                                                        frmCommit}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The query windows: their fields are never read, they survive while the
// window is open and are gone once it closes.

struct QueryTool {
    const char* name;
    Click open;
    FormId query;
    FormId results;
    std::vector<const char*> fields;
    const char* cancel;
};

const QueryTool kProbeTool{"probes", kOpenProbes, frmProbes, frmProbes2, {"Text1", "Text2", "Text3"}, "Command2"};
const QueryTool kTraceTool{"traceroute", kOpenTraceroute, frmTraceroute, frmTraceroute2, {"Text1"}, "Command2"};

// The host's calls from the results button, after typing `typed` into the
// fields in order (fewer entries leave the rest empty).
std::vector<RecordingHost::Call> run_query(const QueryTool& tool, const std::vector<std::string>& typed,
                                           bool& fields_read)
{
    Session s;
    s.log_in();
    EXPECT_TRUE(s.host.click(tool.open.form, tool.open.control));
    for (std::size_t i = 0; i < typed.size() && i < tool.fields.size(); ++i)
        EXPECT_TRUE(s.host.type(tool.query, tool.fields[i], typed[i]));
    s.host.clear_calls();
    EXPECT_TRUE(s.host.click(tool.query, "Command1"));
    auto calls = s.host.calls();
    fields_read = !s.host.calls_of(K::Text).empty();

    EXPECT_TRUE(s.visible(tool.results));
    EXPECT_EQ(s.state(tool.query), NotLoaded);
    // Opened again, the query starts empty.
    EXPECT_TRUE(s.host.click(tool.open.form, tool.open.control));
    EXPECT_NE(s.host.window(tool.query), nullptr);
    for (const char* f : tool.fields)
        EXPECT_EQ(s.host.text_of(tool.query, f), "") << f;
    return calls;
}

struct Typed {
    const char* name;
    std::vector<std::string> probes; // days, hours, minutes
    std::string trace;
};

class QueryInput : public ::testing::TestWithParam<Typed> {};

TEST_P(QueryInput, ProbeResultsDoNotDependOnTheFields)
{
    bool read = false;
    const auto reference = run_query(kProbeTool, {}, read);
    ASSERT_FALSE(read);
    EXPECT_EQ(run_query(kProbeTool, GetParam().probes, read), reference);
    EXPECT_FALSE(read);
}

TEST_P(QueryInput, TraceResultsDoNotDependOnTheField)
{
    bool read = false;
    const auto reference = run_query(kTraceTool, {}, read);
    ASSERT_FALSE(read);
    EXPECT_EQ(run_query(kTraceTool, {GetParam().trace}, read), reference);
    EXPECT_FALSE(read);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryInput,
    ::testing::Values(Typed{"empty", {"", "", ""}, ""}, Typed{"numbers", {"1", "12", "30"}, "192.0.2.17"},
                      Typed{"only_minutes", {"", "", "5"}, "10.0.0.1"},
                      Typed{"negative_and_huge", {"-3", "99999999999999999999", "0"}, "999.999.999.999"},
                      Typed{"words", {"three", "some", "many"}, "the spammer"},
                      Typed{"symbols_and_unicode", {"%s%n", "\u00e9t\u00e9", "'; --"}, "\u2603 ::1 \t"}),
    [](const auto& info) { return std::string(info.param.name); });

class QueryWindow : public ::testing::TestWithParam<QueryTool> {};

TEST_P(QueryWindow, TypedTextStaysWhileOpenAndIsLostWhenClosed)
{
    const QueryTool& tool = GetParam();
    for (const bool by_close_box : {false, true}) {
        SCOPED_TRACE(by_close_box ? "close box" : "Cancel");
        Session s;
        s.log_in();
        ASSERT_TRUE(s.host.click(tool.open.form, tool.open.control));
        for (const char* f : tool.fields)
            ASSERT_TRUE(s.host.type(tool.query, f, std::string("typed into ") + f));

        // Other windows on top, then back to the query by its link.
        ASSERT_TRUE(walk(s, {kOpenRules, kOpenDeamon, kOpenEscalation, kOpenProbes, kOpenTraceroute}));
        ASSERT_TRUE(s.host.click(tool.open.form, tool.open.control));
        EXPECT_EQ(realised(s, tool.query), 1u);
        for (const char* f : tool.fields)
            EXPECT_EQ(s.host.text_of(tool.query, f), std::string("typed into ") + f);

        ASSERT_TRUE(by_close_box ? s.host.close(tool.query) : s.host.click(tool.query, tool.cancel));
        EXPECT_EQ(s.state(tool.query), NotLoaded);
        EXPECT_EQ(s.state(tool.results), NotLoaded) << "cancelling shows no results";
        ASSERT_TRUE(s.host.click(tool.open.form, tool.open.control));
        for (const char* f : tool.fields)
            EXPECT_EQ(s.host.text_of(tool.query, f), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Both, QueryWindow, ::testing::Values(kProbeTool, kTraceTool),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Windows that are hidden come back as the same instance.

struct ReopenCase {
    const char* name;
    std::vector<Click> open;
    Click close;
    std::vector<Click> reopen;
    FormId form;
};

class Reopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(Reopen, HiddenWindowComesBackWithoutReloading)
{
    const ReopenCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.open));
    ASSERT_TRUE(s.visible(c.form));
    const WindowHandle before = s.registry.handle(c.form);

    ASSERT_TRUE(s.host.click(c.close.form, c.close.control));
    EXPECT_EQ(s.state(c.form), Hidden);

    s.host.clear_calls();
    ASSERT_TRUE(walk(s, c.reopen));
    EXPECT_TRUE(s.visible(c.form));
    EXPECT_EQ(s.registry.handle(c.form), before);
    EXPECT_EQ(realised(s, c.form), 0u);
    for (const auto& call : s.host.calls_of(K::SetFocus))
        EXPECT_NE(call.form, c.form) << "the focus stays where the operator left it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reopen,
    ::testing::Values(
        ReopenCase{"deamon", {kOpenDeamon}, {frmDeamon, "Command1"}, {kOpenDeamon}, frmDeamon},
        ReopenCase{"acks", {kOpenAcks}, {frmAcks, "Command1"}, {kOpenAcks}, frmAcks},
        ReopenCase{"escalation", {kOpenEscalation}, {frmEscalation, "Command1"}, {kOpenEscalation}, frmEscalation},
        ReopenCase{"rules", {kOpenRules}, {frmRules, "Command3"}, {kOpenRules}, frmRules},
        ReopenCase{"rules_after_commit", {kOpenRules, kCommit}, kCommitYes, {kOpenRules}, frmRules},
        ReopenCase{"rules_after_delete", {kOpenRules, kDelete}, kDeleteYes, {kOpenRules}, frmRules},
        ReopenCase{"commit_question", {kOpenRules, kCommit}, {frmCommitQues, "Command2"}, {kCommit}, frmCommitQues},
        ReopenCase{"delete_question", {kOpenRules, kDelete}, {frmDeleteQues, "Command2"}, {kDelete}, frmDeleteQues},
        ReopenCase{"commit_notice",
                   {kOpenRules, kCommit, kCommitYes},
                   {frmCommit, "Command1"},
                   {kOpenRules, kCommit, kCommitYes},
                   frmCommit},
        ReopenCase{"delete_notice",
                   {kOpenRules, kDelete, kDeleteYes},
                   {frmDelete, "Command1"},
                   {kOpenRules, kDelete, kDeleteYes},
                   frmDelete},
        ReopenCase{"probe_results",
                   {kOpenProbes, kShowProbes},
                   {frmProbes2, "Command1"},
                   {kOpenProbes, kShowProbes},
                   frmProbes2},
        ReopenCase{"trace_results",
                   {kOpenTraceroute, kTraceNow},
                   {frmTraceroute2, "Command1"},
                   {kOpenTraceroute, kTraceNow},
                   frmTraceroute2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StatusWindows, AcksAndEscalationStackAndCloseUncoversTheFirst)
{
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, {kOpenAcks, kOpenEscalation}));
    EXPECT_TRUE(s.visible(frmAcks));
    EXPECT_TRUE(s.visible(frmEscalation));
    EXPECT_EQ(s.host.active(), frmEscalation);
    ASSERT_TRUE(s.host.click(frmEscalation, "Command1"));
    EXPECT_TRUE(s.visible(frmAcks));
    EXPECT_EQ(s.state(frmEscalation), Hidden);
}

// ---------------------------------------------------------------------------
// Each window once opened: where the focus starts, the Tab order, and that
// only its buttons react.

struct OpenedCase {
    const char* name;
    std::vector<Click> path;
    FormId form;
    std::vector<std::string_view> focus_order;
};

class OpenedWindow : public ::testing::TestWithParam<OpenedCase> {};

TEST_P(OpenedWindow, FocusStartsOnTheFirstControlOfTheOrder)
{
    const OpenedCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.path));
    ASSERT_TRUE(s.visible(c.form));
    const auto* w = s.host.window(c.form);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->focus, kNoControl);
    EXPECT_EQ(forms::description(c.form).Controls[w->focus].Name, c.focus_order.front());
}

TEST_P(OpenedWindow, TabVisitsTheFocusableControlsInOrder)
{
    const OpenedCase& c = GetParam();
    const FormDescription& d = forms::description(c.form);
    std::vector<const ControlDescription*> focusable;
    for (const auto& ctl : d.Controls) {
        if (can_take_focus(ctl.Kind))
            focusable.push_back(&ctl);
    }
    std::sort(focusable.begin(), focusable.end(), [](auto* a, auto* b) { return a->TabIndex < b->TabIndex; });
    std::vector<std::string_view> names;
    for (const auto* ctl : focusable)
        names.push_back(ctl->Name);
    EXPECT_EQ(names, c.focus_order);
}

TEST_P(OpenedWindow, ControlsOtherThanItsButtonsDoNothing)
{
    const OpenedCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.path));
    const FormDescription& d = forms::description(c.form);
    const std::vector<std::string> before = states(s);
    s.host.clear_calls();
    for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
        if (d.Controls[i].Kind == ControlKind::CommandButton) {
            EXPECT_FALSE(d.Controls[i].Click.empty()) << d.Controls[i].Name << " has no reaction";
            continue;
        }
        ASSERT_TRUE(s.host.click(c.form, i));
    }
    EXPECT_TRUE(s.host.calls().empty());
    EXPECT_EQ(states(s), before);
}

INSTANTIATE_TEST_SUITE_P(
    AllTwelve, OpenedWindow,
    ::testing::Values(
        OpenedCase{"rules", {kOpenRules}, frmRules, {"Picture1", "Command1", "Command2", "Command3"}},
        OpenedCase{"commit_question", {kOpenRules, kCommit}, frmCommitQues, {"Command1", "Command2"}},
        OpenedCase{"delete_question", {kOpenRules, kDelete}, frmDeleteQues, {"Command1", "Command2"}},
        OpenedCase{"commit_notice", {kOpenRules, kCommit, kCommitYes}, frmCommit, {"Command1"}},
        OpenedCase{"delete_notice", {kOpenRules, kDelete, kDeleteYes}, frmDelete, {"Command1"}},
        OpenedCase{"probes", {kOpenProbes}, frmProbes, {"Text1", "Text2", "Text3", "Command1", "Command2"}},
        OpenedCase{"probe_results", {kOpenProbes, kShowProbes}, frmProbes2, {"Picture1", "Command1"}},
        OpenedCase{"traceroute", {kOpenTraceroute}, frmTraceroute, {"Text1", "Command1", "Command2"}},
        OpenedCase{"trace_results", {kOpenTraceroute, kTraceNow}, frmTraceroute2, {"Picture1", "Command1"}},
        OpenedCase{"deamon", {kOpenDeamon}, frmDeamon, {"Picture1", "Command1"}},
        OpenedCase{"acks", {kOpenAcks}, frmAcks, {"Picture1", "Command1"}},
        OpenedCase{"escalation", {kOpenEscalation}, frmEscalation, {"Picture1", "Command1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The descriptions themselves.

struct WindowCase {
    FormId form;
    std::string_view caption;
    int left, top, width, height;
    bool min_button;
};

class WindowRecord : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRecord, CaptionPlaceAndFrame)
{
    const WindowCase& c = GetParam();
    const FormDescription& d = forms::description(c.form);
    EXPECT_EQ(d.Caption, c.caption);
    EXPECT_EQ(d.ClientLeft, Twips{c.left});
    EXPECT_EQ(d.ClientTop, Twips{c.top});
    EXPECT_EQ(d.ClientWidth, Twips{c.width});
    EXPECT_EQ(d.ClientHeight, Twips{c.height});
    EXPECT_EQ(d.MinButton, c.min_button);
    EXPECT_FALSE(d.MaxButton);
    EXPECT_EQ(d.BorderStyle, FormBorderStyle::Sizable);
    EXPECT_EQ(d.StartUpPosition, StartUpPlacement::Manual);
    EXPECT_TRUE(d.ShowInTaskbar);
    EXPECT_TRUE(d.CloseBox.empty()) << "the close box only unloads";
    for (const auto& ctl : d.Controls) {
        EXPECT_FALSE(ctl.Default) << ctl.Name;
        EXPECT_FALSE(ctl.Cancel) << ctl.Name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTwelve, WindowRecord,
    ::testing::Values(WindowCase{frmRules, "Rules Pending", 8595, 420, 6240, 2175, true},
                      WindowCase{frmCommitQues, "Attention!", 5970, 5535, 3720, 1275, false},
                      WindowCase{frmDeleteQues, "Attention!", 5970, 5520, 3720, 1275, false},
                      WindowCase{frmCommit, "Rules Committed", 5775, 5355, 3990, 1155, false},
                      WindowCase{frmDelete, "Rules Deleted", 6315, 5355, 2670, 1185, false},
                      WindowCase{frmProbes, "Probe Statistics", 8595, 420, 6210, 1830, true},
                      WindowCase{frmProbes2, "Probe Statistics Results", 8595, 420, 6210, 1815, true},
                      WindowCase{frmTraceroute, "Traceroute", 8595, 3045, 6360, 2115, true},
                      WindowCase{frmTraceroute2, "Traceroute Results", 8625, 420, 5070, 3795, true},
                      WindowCase{frmDeamon, "Monitor Alert Deamon", 8790, 3105, 6360, 2115, true},
                      WindowCase{frmAcks, "Spam Wall Acknowledgements", 8595, 420, 6390, 2175, true},
                      WindowCase{frmEscalation, "Escalation Protocols", 8595, 420, 6390, 2145, true}),
    [](const auto& info) { return std::string(name_of(info.param.form)); });

// Every control lies inside its container, every panel's contents are
// transparent, and every window fits the 1014 x 714 pixel arrangement.
TEST_P(WindowRecord, ControlsFitTheirContainersAndTheWindowFitsTheScreen)
{
    const FormDescription& d = forms::description(GetParam().form);
    EXPECT_LE((d.ClientLeft + d.ClientWidth).value, 1014 * 15);
    EXPECT_LE((d.ClientTop + d.ClientHeight).value, 714 * 15);
    for (const auto& ctl : d.Controls) {
        Twips width = d.ClientWidth, height = d.ClientHeight;
        if (!ctl.Container.empty()) {
            const auto& panel = d.Controls[find_control(d, ctl.Container)];
            width = panel.Width;
            height = panel.Height;
            if (ctl.Kind == ControlKind::Label) {
                EXPECT_EQ(ctl.BackStyle, LabelBackStyle::Transparent) << ctl.Name;
            }
        }
        if (ctl.Kind == ControlKind::Line) {
            EXPECT_LE(std::max(ctl.X1.value, ctl.X2.value), width.value) << ctl.Name;
            EXPECT_LE(std::max(ctl.Y1.value, ctl.Y2.value), height.value) << ctl.Name;
            continue;
        }
        EXPECT_LE((ctl.Left + ctl.Width).value, width.value) << ctl.Name;
        EXPECT_LE((ctl.Top + ctl.Height).value, height.value) << ctl.Name;
    }
    for (const auto& ctl : d.Controls) {
        if (ctl.Kind == ControlKind::PictureBox) {
            EXPECT_EQ(ctl.BackColor, SystemColour::HighlightText) << ctl.Name;
            EXPECT_EQ(ctl.TabIndex, 0) << "the panel holds the focus first";
        }
    }
}

// Captions where a dropped space or dot is easy to miss.
struct CaptionCase {
    FormId form;
    const char* control;
    std::string_view caption;
};

class Caption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(Caption, ReadsExactly)
{
    const CaptionCase& c = GetParam();
    const FormDescription& d = forms::description(c.form);
    const ControlIndex i = find_control(d, c.control);
    ASSERT_NE(i, kNoControl) << c.control;
    EXPECT_EQ(d.Controls[i].Caption, c.caption);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Caption,
    ::testing::Values(
        CaptionCase{frmDeamon, "Label1", "Attack Entering:  Attack Number 1000003 with 323 Messages"},
        CaptionCase{frmDeamon, "Label3", "Attack Entering:  Attack Number 1000005 with 195 Messages"},
        CaptionCase{frmAcks, "Label1",
                    "Spam Wall is currently functioning at optimal performance........................"},
        CaptionCase{frmAcks, "Label2", "Propagating Rules 999999, 987623, 192384........."},
        CaptionCase{frmAcks, "Label3", "Rule Propagation Successful!!!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        CaptionCase{frmEscalation, "Label2", "Ada Korvel  at 555-2314"},
        CaptionCase{frmEscalation, "Label3", "Lev Ostrand at 555-5698"},
        CaptionCase{frmTraceroute, "Label1", "Trace this I.P. Number:"},
        CaptionCase{frmCommit, "Label1", "The rules have been successfully committed"},
        CaptionCase{frmDelete, "Label1", "The rules have been deleted."},
        CaptionCase{frmCommitQues, "Label1", "Are you sure you want to commit the rules?"},
        CaptionCase{frmDeleteQues, "Label1", "Are you sure you want to delete the rules?"}));

TEST(Questions, AreCentredAtNineAndThreeQuarterPoints)
{
    for (const FormId f : {frmCommitQues, frmDeleteQues}) {
        const auto& label = forms::description(f).Controls[control(f, "Label1")];
        EXPECT_EQ(label.Alignment, TextAlignment::Center) << name_of(f);
        ASSERT_TRUE(label.Font.has_value()) << name_of(f);
        EXPECT_EQ(label.Font->points, 9.75);
        EXPECT_FALSE(label.Font->underline);
    }
    for (const FormId f : {frmCommit, frmDelete}) {
        const auto& label = forms::description(f).Controls[control(f, "Label1")];
        EXPECT_EQ(label.Alignment, TextAlignment::Center) << name_of(f);
        EXPECT_FALSE(label.Font.has_value()) << "notices use the default font";
    }
}

// The made-up addresses name no real host: reserved example domains only.
bool reserved_domain(std::string_view address)
{
    const auto at = address.rfind('@');
    if (at == std::string_view::npos)
        return false;
    const std::string_view domain = address.substr(at + 1);
    auto ends_with = [&](std::string_view tail) {
        return domain.size() >= tail.size() && domain.substr(domain.size() - tail.size()) == tail;
    };
    return domain == "example.com" || domain == "example.net" || domain == "example.org" || ends_with(".example");
}

std::string_view domain_of(std::string_view address) { return address.substr(address.rfind('@') + 1); }

TEST(Addresses, UseReservedDomainsOnly)
{
    int addresses = 0;
    for (const FormId f : {frmRules, frmProbes2, frmTraceroute2}) {
        for (const auto& ctl : forms::description(f).Controls) {
            if (ctl.Caption.find('@') == std::string_view::npos)
                continue;
            ++addresses;
            EXPECT_TRUE(reserved_domain(ctl.Caption)) << name_of(f) << "." << ctl.Name << ": " << ctl.Caption;
        }
    }
    EXPECT_EQ(addresses, 3 + 2 + 6);
}

TEST(Addresses, RulesAreFromPatternsAtThreeDomains)
{
    std::vector<std::string_view> domains;
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        const auto& rule = forms::description(frmRules).Controls[control(frmRules, name)];
        ASSERT_TRUE(rule.Caption.starts_with("^From:  ")) << rule.Caption;
        EXPECT_NE(rule.Caption.substr(8, 1), " ") << "exactly two spaces";
        domains.push_back(domain_of(rule.Caption));
    }
    std::sort(domains.begin(), domains.end());
    EXPECT_EQ(std::unique(domains.begin(), domains.end()), domains.end());
}

TEST(Addresses, ProbesAreAtTwoProviders)
{
    const FormDescription& d = forms::description(frmProbes2);
    EXPECT_EQ(d.Controls[control(frmProbes2, "Label1")].Caption, "The top probes were:");
    EXPECT_NE(domain_of(d.Controls[control(frmProbes2, "Label2")].Caption),
              domain_of(d.Controls[control(frmProbes2, "Label3")].Caption));
}

// The hop table: which label holds which cell.
struct HopRow {
    int row;
    const char* hop;
    const char* address;
    const char* time;
    std::string_view time_text;
};

constexpr std::array<HopRow, 6> kHops{{
    {1, "Label1", "Label7", "Label14", "3.01 ms"},
    {2, "Label6", "Label20", "Label13", "4.17 ms"},
    {3, "Label2", "Label19", "Label12", "5.18 ms"},
    {4, "Label3", "Label18", "Label11", "6.97 ms"},
    {5, "Label4", "Label17", "Label10", "208.4 ms"},
    {6, "Label5", "Label16", "Label9", "216.2 ms"},
}};

TEST(HopTable, EachRowHasItsLabelsNumberAndTime)
{
    const FormDescription& d = forms::description(frmTraceroute2);
    for (const HopRow& r : kHops) {
        SCOPED_TRACE(r.row);
        const Twips top = 120 + 480 * (r.row - 1);
        const struct {
            const char* name;
            Twips left, width;
        } cells[] = {{r.hop, 0, 375}, {r.address, 480, 2895}, {r.time, 3600, 1095}};
        for (const auto& cell : cells) {
            const ControlIndex i = find_control(d, cell.name);
            ASSERT_NE(i, kNoControl) << cell.name;
            const auto& c = d.Controls[i];
            EXPECT_EQ(c.Kind, ControlKind::Label) << cell.name;
            EXPECT_EQ(c.Container, "Picture1") << cell.name;
            EXPECT_EQ(c.Left, cell.left) << cell.name;
            EXPECT_EQ(c.Top, top) << cell.name;
            EXPECT_EQ(c.Width, cell.width) << cell.name;
            EXPECT_EQ(c.Height, Twips{255}) << cell.name;
            EXPECT_EQ(c.Alignment, TextAlignment::Center) << cell.name;
            EXPECT_EQ(c.BackStyle, LabelBackStyle::Transparent) << cell.name;
            EXPECT_EQ(c.BackColor, SystemColour::HighlightText) << cell.name;
        }
        EXPECT_EQ(d.Controls[find_control(d, r.hop)].Caption, std::to_string(r.row));
        EXPECT_EQ(d.Controls[find_control(d, r.time)].Caption, r.time_text);
    }
}

TEST(HopTable, NumbersReadOneToSixTopToBottom)
{
    const FormDescription& d = forms::description(frmTraceroute2);
    std::vector<const ControlDescription*> hops;
    for (const auto& c : d.Controls) {
        if (c.Container == "Picture1" && c.Kind == ControlKind::Label && c.Left == Twips{0})
            hops.push_back(&c);
    }
    std::sort(hops.begin(), hops.end(), [](auto* a, auto* b) { return a->Top.value < b->Top.value; });
    std::vector<std::string_view> numbers;
    for (const auto* c : hops)
        numbers.push_back(c->Caption);
    EXPECT_EQ(numbers, (std::vector<std::string_view>{"1", "2", "3", "4", "5", "6"}));
}

TEST(HopTable, TimesRiseDownTheColumnAndEveryCellIsAccountedFor)
{
    const FormDescription& d = forms::description(frmTraceroute2);
    std::vector<std::pair<int, std::string_view>> times;
    int cells = 0;
    for (const auto& c : d.Controls) {
        if (c.Container != "Picture1" || c.Kind != ControlKind::Label)
            continue;
        ++cells;
        if (c.Left == Twips{3600})
            times.emplace_back(c.Top.value, c.Caption);
    }
    EXPECT_EQ(cells, 18);
    std::sort(times.begin(), times.end());
    std::vector<std::string_view> column;
    for (const auto& [top, t] : times)
        column.push_back(t);
    EXPECT_EQ(column, (std::vector<std::string_view>{"3.01 ms", "4.17 ms", "5.18 ms", "6.97 ms", "208.4 ms",
                                                     "216.2 ms"}));
}

TEST(HopTable, SevenGridLines)
{
    struct LineCase {
        const char* name;
        int x1, y1, x2, y2;
    };
    constexpr LineCase lines[] = {
        {"Line1", 0, 480, 4800, 480},   {"Line2", 0, 960, 4800, 960},   {"Line3", 0, 1440, 4800, 1440},
        {"Line4", 0, 1920, 4800, 1920}, {"Line5", 0, 2400, 4800, 2400}, {"Line6", 360, 0, 360, 2880},
        {"Line7", 3480, 0, 3480, 2880},
    };
    const FormDescription& d = forms::description(frmTraceroute2);
    int count = 0;
    for (const auto& c : d.Controls)
        count += c.Kind == ControlKind::Line;
    EXPECT_EQ(count, 7);
    for (const LineCase& l : lines) {
        const ControlIndex i = find_control(d, l.name);
        ASSERT_NE(i, kNoControl) << l.name;
        const auto& c = d.Controls[i];
        EXPECT_EQ(c.Kind, ControlKind::Line) << l.name;
        EXPECT_EQ(c.Container, "Picture1") << l.name;
        EXPECT_EQ((std::array{c.X1.value, c.Y1.value, c.X2.value, c.Y2.value}), (std::array{l.x1, l.y1, l.x2, l.y2}))
            << l.name;
    }
}

} // namespace
} // namespace tarn::testing
