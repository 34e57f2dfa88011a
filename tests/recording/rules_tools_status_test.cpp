// The pending rules with their questions and notices, the two network tools,
// and the three status windows: every reaction, what survives a hide and what
// an unload discards, where the focus starts, and the table facts that are
// easy to mistype.

#include "recording/session.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormId;
using enum FormState;

// A click on what reads `caption`, as the operator finds it.
struct Click {
    FormId form;
    const char* caption;
};

// The console's links and the buttons that lead on from them.
constexpr Click kOpenRules{AlertSystem, "Review Pending Rules"};
constexpr Click kOpenProbes{AlertSystem, "Probe Statistics"};
constexpr Click kOpenTraceroute{AlertSystem, "Traceroute"};
constexpr Click kOpenDeamon{AlertSystem, "Alert Deamon"};
constexpr Click kOpenAcks{AlertSystem, "Spam Wall Acks"};
constexpr Click kOpenEscalation{AlertSystem, "Escalation Protocol"};
// From here on the clicks need their window to be open already, so a path lists them in order:
// kOpenRules, kCommit, kCommitYes goes from the console to the list, the question and the notice.
constexpr Click kCommit{frmRules, "Commit"};
constexpr Click kDelete{frmRules, "Delete"};
constexpr Click kCommitYes{frmCommitQues, "Yes"};
constexpr Click kDeleteYes{frmDeleteQues, "Yes"};
constexpr Click kShowProbes{frmProbes, "Show"};
constexpr Click kTraceNow{frmTraceroute, "Trace Now"};

::testing::AssertionResult press(Session& s, const Click& c) { return s.press(c.form, c.caption); }

::testing::AssertionResult walk(Session& s, const std::vector<Click>& path)
{
    // Stops at the first click that fails and hands back its result, so the message is about that
    // click and not about a later one that could not work without it. An empty path succeeds.
    for (const Click& c : path) {
        if (auto pressed = press(s, c); !pressed)
            return pressed;
    }
    return ::testing::AssertionSuccess();
}

// Every form's state, readable in a failure message.
std::vector<std::string> states(const Session& s)
{
    std::vector<std::string> out;
    // Entry i belongs to the form with enum value i; EveryReaction overwrites entries by
    // slot(form) and relies on that order. An entry reads like frmRules=Hidden.
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto f = static_cast<FormId>(i);
        out.push_back(std::string(name_of(f)) + "=" + state_name(s.state(f)));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Every reaction, its button found by what it says: the forms it names change
// as listed, no other form changes.

struct ReactionCase {
    const char* name;
    std::vector<Click> before;
    Click click;
    std::vector<std::pair<FormId, FormState>> changes;
};

// GoogleTest finds such an overload by argument-dependent lookup, so it must stay in the namespace
// of its type. The parameter structs below have one too, to print a short name instead of raw
// bytes.
void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class EveryReaction : public ::testing::TestWithParam<ReactionCase> {};

TEST_P(EveryReaction, ChangesOnlyTheFormsItNames)
{
    const ReactionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.before));
    // Expected is the snapshot taken after the path, with only the listed entries replaced, so an
    // unlisted form that changes fails as well. For commit_yes three entries change: frmCommit to
    // Visible, frmCommitQues and frmRules to Hidden.
    std::vector<std::string> expected = states(s);
    for (const auto& [form, state] : c.changes)
        expected[slot(form)] = std::string(name_of(form)) + "=" + state_name(state);

    ASSERT_TRUE(press(s, c.click));
    EXPECT_EQ(states(s), expected);
    EXPECT_FALSE(s.registry.ended());
}

// A function, because the rows are needed twice: as test parameters and for the coverage check
// after them. Hidden and NotLoaded are not interchangeable in a row: the query windows frmProbes
// and frmTraceroute are unloaded when left by a button, while the other windows are hidden and
// keep their instance.
std::vector<ReactionCase> reaction_cases()
{
    return {
        ReactionCase{"rules_commit", {kOpenRules}, kCommit, {{frmCommitQues, Visible}}},
        ReactionCase{"rules_delete", {kOpenRules}, kDelete, {{frmDeleteQues, Visible}}},
        ReactionCase{"rules_cancel", {kOpenRules}, {frmRules, "Cancel"}, {{frmRules, Hidden}}},
        ReactionCase{"commit_yes",
                     {kOpenRules, kCommit},
                     kCommitYes,
                     {{frmCommit, Visible}, {frmCommitQues, Hidden}, {frmRules, Hidden}}},
        ReactionCase{"commit_no", {kOpenRules, kCommit}, {frmCommitQues, "No"}, {{frmCommitQues, Hidden}}},
        ReactionCase{"delete_yes",
                     {kOpenRules, kDelete},
                     kDeleteYes,
                     {{frmDelete, Visible}, {frmDeleteQues, Hidden}, {frmRules, Hidden}}},
        ReactionCase{"delete_no", {kOpenRules, kDelete}, {frmDeleteQues, "No"}, {{frmDeleteQues, Hidden}}},
        ReactionCase{"commit_ok", {kOpenRules, kCommit, kCommitYes}, {frmCommit, "OK"}, {{frmCommit, Hidden}}},
        ReactionCase{"delete_ok", {kOpenRules, kDelete, kDeleteYes}, {frmDelete, "OK"}, {{frmDelete, Hidden}}},
        ReactionCase{"probes_show", {kOpenProbes}, kShowProbes, {{frmProbes2, Visible}, {frmProbes, NotLoaded}}},
        ReactionCase{"probes_cancel", {kOpenProbes}, {frmProbes, "Cancel"}, {{frmProbes, NotLoaded}}},
        ReactionCase{"probes2_ok", {kOpenProbes, kShowProbes}, {frmProbes2, "OK"}, {{frmProbes2, Hidden}}},
        ReactionCase{
            "trace_now", {kOpenTraceroute}, kTraceNow, {{frmTraceroute2, Visible}, {frmTraceroute, NotLoaded}}},
        ReactionCase{"traceroute_cancel", {kOpenTraceroute}, {frmTraceroute, "Cancel"}, {{frmTraceroute, NotLoaded}}},
        ReactionCase{
            "traceroute2_ok", {kOpenTraceroute, kTraceNow}, {frmTraceroute2, "OK"}, {{frmTraceroute2, Hidden}}},
        ReactionCase{"deamon_close", {kOpenDeamon}, {frmDeamon, "Close"}, {{frmDeamon, Hidden}}},
        ReactionCase{"acks_close", {kOpenAcks}, {frmAcks, "Close"}, {{frmAcks, Hidden}}},
        ReactionCase{"escalation_close", {kOpenEscalation}, {frmEscalation, "Close"}, {{frmEscalation, Hidden}}}};
}

INSTANTIATE_TEST_SUITE_P(AllTwelveWindows, EveryReaction, ::testing::ValuesIn(reaction_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases above press every control of the twelve windows that reacts.
TEST(EveryReaction, CoversEveryReactingControl)
{
    // Equality works both ways: a reacting control without a row fails, and so does a row whose
    // control does not react. This plain TEST shares its suite name with the parameterised one
    // without a clash, since the instantiated suite runs as AllTwelveWindows/EveryReaction.
    ControlSet pressed;
    for (const ReactionCase& c : reaction_cases())
        pressed.emplace(c.click.form, control_reading(c.click.form, c.click.caption));
    EXPECT_EQ(pressed, reacting_controls(std::array{frmRules, frmCommitQues, frmDeleteQues, frmCommit, frmDelete,
                                                    frmProbes, frmProbes2, frmTraceroute, frmTraceroute2, frmDeamon,
                                                    frmAcks, frmEscalation}));
}

// ---------------------------------------------------------------------------
// The order in which the host sees windows appear and go.

struct OrderCase {
    const char* name;
    std::vector<Click> before;
    Click click;
    std::vector<std::pair<K, FormId>> calls; // realise, show, hide and destroy only
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class WindowOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(WindowOrder, HostSeesTheStepsInTheirOrder)
{
    const OrderCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.before));
    s.host.clear_calls();
    ASSERT_TRUE(press(s, c.click));
    std::vector<std::pair<K, FormId>> seen;
    // Focus, raise and other calls are left out so that a row need not list them. The four kinds
    // kept are compared as an exact sequence, so a missing, extra or swapped step fails.
    for (const auto& call : s.host.calls()) {
        if (call.kind == K::Realise || call.kind == K::Show || call.kind == K::Hide || call.kind == K::Destroy)
            seen.emplace_back(call.kind, call.form);
    }
    EXPECT_EQ(seen, c.calls);
}

// Commit hides its question before the list and delete does the reverse. The end states match, so
// EveryReaction cannot tell the two orders apart and these rows are what holds them. In each row
// the new window is shown before the old ones go. The repeated commit has no Realise, because OK
// had only hidden the notice.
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
                  {kOpenRules, kCommit, kCommitYes, {frmCommit, "OK"}, kOpenRules, kCommit},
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

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class Question : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(Question, YesWithBothOpenLeavesTheOtherQuestionUsable)
{
    const QuestionCase& c = GetParam();
    Session s;
    s.log_in();
    // Delete is pressed in the list while the commit question is open, so this works only as long
    // as a question does not block the list behind it.
    ASSERT_TRUE(walk(s, {kOpenRules, kCommit, kDelete}));
    ASSERT_TRUE(s.visible(frmCommitQues));
    ASSERT_TRUE(s.visible(frmDeleteQues));

    ASSERT_TRUE(s.press(c.question, "Yes"));
    EXPECT_EQ(s.state(frmRules), Hidden);
    EXPECT_EQ(s.state(c.question), Hidden);
    EXPECT_TRUE(s.visible(c.notice));
    EXPECT_TRUE(s.visible(c.other_question));

    // The list is already hidden; the other "Yes" still does all it should.
    ASSERT_TRUE(s.press(c.other_question, "Yes"));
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
    // The close box unloads the list, while its Cancel button only hides it; the close box gives
    // the starting state needed here.
    ASSERT_TRUE(s.host.close(frmRules));
    ASSERT_EQ(s.state(frmRules), NotLoaded);
    s.host.clear_calls();

    ASSERT_TRUE(s.press(c.question, "Yes"));
    // Yes hides the list, and hiding a form that is not loaded loads it first. So the result is
    // Hidden and not NotLoaded, with one Realise and no Show.
    EXPECT_EQ(s.state(frmRules), Hidden);
    EXPECT_EQ(s.realised(frmRules), 1u);
    for (const auto& call : s.host.calls_of(K::Show))
        EXPECT_NE(call.form, frmRules) << "the list must not appear";
    ASSERT_NE(s.host.window(frmRules), nullptr);
    EXPECT_FALSE(s.host.window(frmRules)->visible);
    EXPECT_TRUE(s.visible(c.notice));

    // The console link now shows that invisible instance.
    s.host.clear_calls();
    ASSERT_TRUE(press(s, kOpenRules));
    EXPECT_TRUE(s.visible(frmRules));
    // Counted since the record was cleared: zero means that the instance loaded by Yes is shown,
    // not a second one.
    EXPECT_EQ(s.realised(frmRules), 0u);
}

TEST_P(Question, AskingTwiceOpensOneWindow)
{
    const QuestionCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, {kOpenRules, c.ask}));
    s.host.clear_calls();
    ASSERT_TRUE(press(s, c.ask));
    EXPECT_EQ(s.realised(c.question), 0u);
    ASSERT_EQ(s.host.calls().size(), 1u);
    EXPECT_EQ(s.host.calls()[0].kind, K::RaiseAndActivate);
    EXPECT_EQ(s.host.calls()[0].form, c.question);
}

INSTANTIATE_TEST_SUITE_P(
    CommitAndDelete, Question,
    ::testing::Values(QuestionCase{"commit", kCommit, frmCommitQues, frmCommit, frmDeleteQues, frmDelete},
                      QuestionCase{"delete", kDelete, frmDeleteQues, frmDelete, frmCommitQues, frmCommit}),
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
    Click show; // the button that brings the results
    Click cancel;
};

void PrintTo(const QueryTool& c, std::ostream* os) { *os << c.name; }

// The vector member rules out constexpr here, but the clicks copied in are constexpr and so
// already have their values when this object is built. Both tools are used as test parameters and
// also directly by the QueryInput tests.
const QueryTool kProbeTool{"probes",    kOpenProbes,          frmProbes, frmProbes2, {"Text1", "Text2", "Text3"},
                           kShowProbes, {frmProbes, "Cancel"}};
const QueryTool kTraceTool{"traceroute", kOpenTraceroute,          frmTraceroute, frmTraceroute2, {"Text1"},
                           kTraceNow,    {frmTraceroute, "Cancel"}};

// The host's calls from the results button, after typing `typed` into the
// fields in order (fewer entries leave the rest empty).
std::vector<RecordingHost::Call> run_query(const QueryTool& tool, const std::vector<std::string>& typed,
                                           bool& fields_read)
{
    // A new session for each run makes the calls of two runs comparable. The checks are EXPECTs
    // because GoogleTest's ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    Session s;
    s.log_in();
    EXPECT_TRUE(press(s, tool.open));
    // Bounded by both lists: an empty list types nothing, and entries beyond the last field are
    // ignored.
    for (std::size_t i = 0; i < typed.size() && i < tool.fields.size(); ++i)
        EXPECT_TRUE(s.host.type(tool.query, tool.fields[i], typed[i]));
    // Typing differs from run to run, so the calls up to this point are dropped and just those of
    // the results button remain.
    s.host.clear_calls();
    EXPECT_TRUE(press(s, tool.show));
    // A copy, taken together with the flag before the query is opened again below, since that adds
    // calls and the checks after it look at the fields.
    auto calls = s.host.calls();
    fields_read = !s.host.calls_of(K::Text).empty();

    EXPECT_TRUE(s.visible(tool.results));
    EXPECT_EQ(s.state(tool.query), NotLoaded);
    // Opened again, the query starts empty.
    EXPECT_TRUE(press(s, tool.open));
    EXPECT_NE(s.host.window(tool.query), nullptr);
    // The results button unloaded the query, so this is a new instance and must not carry over the
    // typed text.
    for (const char* f : tool.fields)
        EXPECT_EQ(s.host.text_of(tool.query, f), "") << f;
    return calls;
}

// A row feeds both tools: probes goes to the three probe fields, trace to the single traceroute
// field.
struct Typed {
    const char* name;
    std::vector<std::string> probes; // days, hours, minutes
    std::string trace;
};

void PrintTo(const Typed& c, std::ostream* os) { *os << c.name; }

class QueryInput : public ::testing::TestWithParam<Typed> {};

TEST_P(QueryInput, ProbeResultsDoNotDependOnTheFields)
{
    bool read = false;
    // The reference run leaves the fields untouched. Its flag is checked at once, because the next
    // run_query overwrites it. The two lists of calls must then be equal, entry by entry and in
    // the same order.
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

// The row named empty types empty texts, whereas the reference run types nothing. The other rows
// include texts that would matter if the fields were parsed: a negative number, one too large for
// a 64-bit integer, words, format characters and an address with numbers out of range.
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
    // Cancel and the close box must have the same effect. Each pass has its own session, and
    // SCOPED_TRACE names the pass in a failure.
    for (const bool by_close_box : {false, true}) {
        SCOPED_TRACE(by_close_box ? "close box" : "Cancel");
        Session s;
        s.log_in();
        ASSERT_TRUE(press(s, tool.open));
        // Each field gets a different text, ending in its own name, so that texts swapped between
        // fields would be noticed.
        for (const char* f : tool.fields)
            ASSERT_TRUE(s.host.type(tool.query, f, std::string("typed into ") + f));

        // Other windows on top, then back to the query by its link.
        ASSERT_TRUE(walk(s, {kOpenRules, kOpenDeamon, kOpenEscalation, kOpenProbes, kOpenTraceroute}));
        ASSERT_TRUE(press(s, tool.open));
        // The record has not been cleared since the query was opened, so the one Realise is that
        // first opening. The walk, which includes the tool's own link, and the press after it must
        // not load the window again.
        EXPECT_EQ(s.realised(tool.query), 1u);
        for (const char* f : tool.fields)
            EXPECT_EQ(s.host.text_of(tool.query, f), std::string("typed into ") + f);

        ASSERT_TRUE(by_close_box ? s.host.close(tool.query) : static_cast<bool>(press(s, tool.cancel)));
        EXPECT_EQ(s.state(tool.query), NotLoaded);
        EXPECT_EQ(s.state(tool.results), NotLoaded) << "cancelling shows no results";
        ASSERT_TRUE(press(s, tool.open));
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
    // The click that hides the form; it need not be in the form itself, as when the Yes of a
    // question hides the list.
    Click close;
    // Can be shorter than open, because closing may leave other windows in place. For
    // commit_question it is one click, as the list is still open; for commit_notice it starts
    // again at the console, as Yes has hidden the list and the question.
    std::vector<Click> reopen;
    FormId form;
};

void PrintTo(const ReopenCase& c, std::ostream* os) { *os << c.name; }

class Reopen : public ::testing::TestWithParam<ReopenCase> {};

TEST_P(Reopen, HiddenWindowComesBackWithoutReloading)
{
    const ReopenCase& c = GetParam();
    Session s;
    s.log_in();
    ASSERT_TRUE(walk(s, c.open));
    ASSERT_TRUE(s.visible(c.form));
    const WindowHandle before = s.registry.handle(c.form);

    ASSERT_TRUE(press(s, c.close));
    EXPECT_EQ(s.state(c.form), Hidden);

    s.host.clear_calls();
    ASSERT_TRUE(walk(s, c.reopen));
    EXPECT_TRUE(s.visible(c.form));
    EXPECT_EQ(s.registry.handle(c.form), before);
    EXPECT_EQ(s.realised(c.form), 0u);
    for (const auto& call : s.host.calls_of(K::SetFocus))
        EXPECT_NE(call.form, c.form) << "the focus stays where the operator left it";
}

// Twelve rows for ten forms, since frmRules is hidden in three ways. The query windows have no
// row: they are unloaded when left and cannot come back as the same instance.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reopen,
    ::testing::Values(
        ReopenCase{"deamon", {kOpenDeamon}, {frmDeamon, "Close"}, {kOpenDeamon}, frmDeamon},
        ReopenCase{"acks", {kOpenAcks}, {frmAcks, "Close"}, {kOpenAcks}, frmAcks},
        ReopenCase{"escalation", {kOpenEscalation}, {frmEscalation, "Close"}, {kOpenEscalation}, frmEscalation},
        ReopenCase{"rules", {kOpenRules}, {frmRules, "Cancel"}, {kOpenRules}, frmRules},
        ReopenCase{"rules_after_commit", {kOpenRules, kCommit}, kCommitYes, {kOpenRules}, frmRules},
        ReopenCase{"rules_after_delete", {kOpenRules, kDelete}, kDeleteYes, {kOpenRules}, frmRules},
        ReopenCase{"commit_question", {kOpenRules, kCommit}, {frmCommitQues, "No"}, {kCommit}, frmCommitQues},
        ReopenCase{"delete_question", {kOpenRules, kDelete}, {frmDeleteQues, "No"}, {kDelete}, frmDeleteQues},
        ReopenCase{"commit_notice",
                   {kOpenRules, kCommit, kCommitYes},
                   {frmCommit, "OK"},
                   {kOpenRules, kCommit, kCommitYes},
                   frmCommit},
        ReopenCase{"delete_notice",
                   {kOpenRules, kDelete, kDeleteYes},
                   {frmDelete, "OK"},
                   {kOpenRules, kDelete, kDeleteYes},
                   frmDelete},
        ReopenCase{
            "probe_results", {kOpenProbes, kShowProbes}, {frmProbes2, "OK"}, {kOpenProbes, kShowProbes}, frmProbes2},
        ReopenCase{"trace_results",
                   {kOpenTraceroute, kTraceNow},
                   {frmTraceroute2, "OK"},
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
    ASSERT_TRUE(s.press(frmEscalation, "Close"));
    EXPECT_TRUE(s.visible(frmAcks));
    EXPECT_EQ(s.state(frmEscalation), Hidden);
}

// ---------------------------------------------------------------------------
// Each window once opened: where the focus starts, and that only its buttons
// react.

struct OpenedCase {
    const char* name;
    std::vector<Click> path;
    FormId form;
    const char* first_focus;
};

void PrintTo(const OpenedCase& c, std::ostream* os) { *os << c.name; }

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
    EXPECT_EQ(w->focus, control(c.form, c.first_focus));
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
    // Runs over the form's description rather than a fixed list, so a control added there is
    // checked without a change here.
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

// A query window starts in its first text field, a question or notice on Command1, and the other
// six on Picture1.
INSTANTIATE_TEST_SUITE_P(
    AllTwelve, OpenedWindow,
    ::testing::Values(OpenedCase{"rules", {kOpenRules}, frmRules, "Picture1"},
                      OpenedCase{"commit_question", {kOpenRules, kCommit}, frmCommitQues, "Command1"},
                      OpenedCase{"delete_question", {kOpenRules, kDelete}, frmDeleteQues, "Command1"},
                      OpenedCase{"commit_notice", {kOpenRules, kCommit, kCommitYes}, frmCommit, "Command1"},
                      OpenedCase{"delete_notice", {kOpenRules, kDelete, kDeleteYes}, frmDelete, "Command1"},
                      OpenedCase{"probes", {kOpenProbes}, frmProbes, "Text1"},
                      OpenedCase{"probe_results", {kOpenProbes, kShowProbes}, frmProbes2, "Picture1"},
                      OpenedCase{"traceroute", {kOpenTraceroute}, frmTraceroute, "Text1"},
                      OpenedCase{"trace_results", {kOpenTraceroute, kTraceNow}, frmTraceroute2, "Picture1"},
                      OpenedCase{"deamon", {kOpenDeamon}, frmDeamon, "Picture1"},
                      OpenedCase{"acks", {kOpenAcks}, frmAcks, "Picture1"},
                      OpenedCase{"escalation", {kOpenEscalation}, frmEscalation, "Picture1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The descriptions themselves: what relates their parts. Placement, size and
// containment are checked when the forms are built (forms/catalogue.hpp), and
// whether each caption fits its box by tests/gui/caption_fit_test.cpp.

// The commit and delete questions look like the exit question, and the two
// notices like each other.
TEST(Questions, ShareOneLookAndTheNoticesAnother)
{
    const auto look = [](FormId f) {
        const auto& label = forms::description(f).Controls[control(f, "Label1")];
        // Whether a font is set is kept apart from its values, so that a label without one differs
        // from a label that sets the default values. value_or avoids reading an empty optional.
        return std::tuple{label.Alignment, label.Font.has_value(), label.Font.value_or(FontSpec{}).points,
                          label.Font.value_or(FontSpec{}).underline};
    };
    EXPECT_EQ(look(frmCommitQues), look(frmExitQues));
    EXPECT_EQ(look(frmDeleteQues), look(frmExitQues));
    EXPECT_EQ(look(frmDelete), look(frmCommit));
    EXPECT_EQ(std::get<0>(look(frmCommit)), TextAlignment::Center);
}

// Everything after the last @: a@b gives b. Without an @, rfind returns npos, adding one wraps to
// 0 and the whole text comes back. The result is a view into the argument's characters, which must
// outlive it.
std::string_view domain_of(std::string_view address) { return address.substr(address.rfind('@') + 1); }

TEST(Addresses, UseReservedDomainsOnly)
{
    // Counted so that the test cannot pass by finding nothing.
    int addresses = 0;
    for (const FormId f : {frmRules, frmProbes2, frmTraceroute2}) {
        for (const auto& ctl : forms::description(f).Controls) {
            if (ctl.Caption.find('@') == std::string_view::npos)
                continue;
            ++addresses;
            EXPECT_TRUE(reserved_domain(domain_of(ctl.Caption)))
                << name_of(f) << "." << ctl.Name << ": " << ctl.Caption;
        }
    }
    // Rules, probe results and trace results, in the order of the loop: 3 + 2 + 6 = 11 captions.
    // An address added to or removed from one of these windows changes its term.
    EXPECT_EQ(addresses, 3 + 2 + 6);
}

TEST(Addresses, RulesAreFromPatternsAtThreeDomains)
{
    std::vector<std::string_view> domains;
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        const auto& rule = forms::description(frmRules).Controls[control(frmRules, name)];
        // The prefix is eight characters long, so index 8 below is the first one after the two
        // spaces, and a third space there fails. The ASSERT also guarantees that substr has eight
        // characters to skip.
        ASSERT_TRUE(rule.Caption.starts_with("^From:  ")) << rule.Caption;
        EXPECT_NE(rule.Caption.substr(8, 1), " ") << "exactly two spaces";
        domains.push_back(domain_of(rule.Caption));
    }
    // std::unique only finds equal neighbours, hence the sort. It returns the end when nothing was
    // dropped, so equality means three different domains.
    std::sort(domains.begin(), domains.end());
    EXPECT_EQ(std::unique(domains.begin(), domains.end()), domains.end());
}

TEST(Addresses, ProbesAreAtTwoProviders)
{
    const FormDescription& d = forms::description(frmProbes2);
    EXPECT_NE(domain_of(d.Controls[control(frmProbes2, "Label2")].Caption),
              domain_of(d.Controls[control(frmProbes2, "Label3")].Caption));
}

// The hop table: six rows of three cells, grid lines between them.

// The table's cells, row by row from the top, each row left to right.
std::vector<std::vector<const ControlDescription*>> hop_rows()
{
    // The map is keyed by Top, so going through it gives the rows from top to bottom. Cells form a
    // row only if their Top is exactly equal; a cell moved by one unit would start a row of its
    // own. The pointers lead into the form's description, not to copies.
    std::map<int, std::vector<const ControlDescription*>> by_top;
    for (const auto& c : forms::description(frmTraceroute2).Controls)
        if (c.Container == "Picture1" && c.Kind == ControlKind::Label)
            by_top[c.Top.value].push_back(&c);
    std::vector<std::vector<const ControlDescription*>> rows;
    for (auto& [top, cells] : by_top) {
        std::sort(cells.begin(), cells.end(), [](auto* a, auto* b) { return a->Left.value < b->Left.value; });
        rows.push_back(cells);
    }
    return rows;
}

TEST(HopTable, SixRowsOfThreeCellsInOneSetOfColumns)
{
    const auto rows = hop_rows();
    ASSERT_EQ(rows.size(), 6u);
    const ControlDescription& panel = forms::description(frmTraceroute2).Controls[control(frmTraceroute2, "Picture1")];
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(std::string(row[k]->Name));
            EXPECT_EQ(row[k]->Left, rows[0][k]->Left) << "one column";
            EXPECT_EQ(row[k]->Width, rows[0][k]->Width) << "one column";
            EXPECT_EQ(row[k]->Alignment, TextAlignment::Center);
            EXPECT_EQ(row[k]->BackColor, panel.BackColor) << "the panel's colour";
        }
    }
    // The first gap sets the measure: for r = 2, the Top of row 2 minus that of row 1 must equal
    // row 1 minus row 0. The left cell stands for the row, as hop_rows groups cells by equal Top.
    for (std::size_t r = 1; r < rows.size(); ++r)
        EXPECT_EQ(rows[r][0]->Top - rows[r - 1][0]->Top, rows[1][0]->Top - rows[0][0]->Top) << "evenly spaced";
}

TEST(HopTable, NumbersReadOneToSixAndTimesRiseDownTheTable)
{
    // Zero to begin with, so the first time must be positive.
    double previous = 0;
    int hop = 0;
    for (const auto& row : hop_rows()) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0]->Caption, std::to_string(++hop));
        const std::string time(row[2]->Caption);
        ASSERT_TRUE(time.ends_with(" ms")) << time;
        // std::stod reads the leading number and stops at the space before ms, so "12 ms" gives
        // 12. It needs a std::string, hence the copy above.
        const double ms = std::stod(time);
        EXPECT_GT(ms, previous) << time;
        previous = ms;
    }
    // Fails for an empty table, which would pass through the loop unchecked.
    EXPECT_EQ(hop, 6);
}

// Five lines between the six rows and two between the three columns, each
// across the whole table.
TEST(HopTable, GridLinesRunBetweenTheCells)
{
    const auto rows = hop_rows();
    ASSERT_EQ(rows.size(), 6u);
    std::vector<int> between_rows, between_columns;
    for (const auto& c : forms::description(frmTraceroute2).Controls) {
        if (c.Kind != ControlKind::Line)
            continue;
        SCOPED_TRACE(std::string(c.Name));
        EXPECT_EQ(c.Container, "Picture1");
        // Equal Y values make a line horizontal; whatever is not horizontal has to be vertical.
        // Row 0 is enough for the left and right limits, because
        // SixRowsOfThreeCellsInOneSetOfColumns holds the rows to one set of columns.
        if (c.Y1 == c.Y2) {
            between_rows.push_back(c.Y1.value);
            EXPECT_LE(c.X1.value, rows[0].front()->Left.value);
            EXPECT_GE(c.X2.value, (rows[0].back()->Left + rows[0].back()->Width).value);
        } else {
            ASSERT_EQ(c.X1, c.X2) << "straight";
            between_columns.push_back(c.X1.value);
            EXPECT_LE(c.Y1.value, rows.front()[0]->Top.value);
            EXPECT_GE(c.Y2.value, (rows.back()[0]->Top + rows.back()[0]->Height).value);
        }
    }
    // The description may list the lines in another order; once sorted, line r belongs to the gap
    // after row r.
    std::sort(between_rows.begin(), between_rows.end());
    std::sort(between_columns.begin(), between_columns.end());
    ASSERT_EQ(between_rows.size(), rows.size() - 1);
    ASSERT_EQ(between_columns.size(), 2u);
    // Line r may touch either neighbour but not cross it: at or below the bottom of row r, at or
    // above the top of row r + 1.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        EXPECT_GE(between_rows[r], (rows[r][0]->Top + rows[r][0]->Height).value);
        EXPECT_LE(between_rows[r], rows[r + 1][0]->Top.value);
    }
    // The hop numbers are centred in a box that reaches just under the first
    // line, so a column line need only clear the middle of the one before.
    for (std::size_t k = 0; k < 2; ++k) {
        // With Left 100 and Width 60, say, the line must be right of 130 and no further than the
        // Left of the next column.
        EXPECT_GT(between_columns[k], rows[0][k]->Left.value + rows[0][k]->Width.value / 2);
        EXPECT_LE(between_columns[k], rows[0][k + 1]->Left.value);
    }
}

} // namespace
} // namespace tarn::testing
