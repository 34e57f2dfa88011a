// The registry's lifecycle: every state against every operation, the loaded
// count, and when the application ends.

#include "recording/session.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormState;

// Puts `form` into `state` in a session where the console keeps the
// application alive.
void bring_to(Session& s, FormId form, FormState state)
{
    // NotLoaded needs no call, because a form that logging in did not touch is already in that
    // state. Hidden is reached with hide() alone, since hiding a form that is not loaded loads it
    // without showing it.
    if (state == Hidden)
        s.registry.hide(form);
    else if (state == Visible)
        s.registry.show(form);
}

enum class Op { Show, Hide, Unload };

const char* op_name(Op op)
{
    switch (op) {
    case Op::Show: return "Show";
    case Op::Hide: return "Hide";
    case Op::Unload: return "Unload";
    }
    return "?";
}

struct Row {
    FormState from;
    Op op;
    FormState to;
    // Signed change in loaded_count() caused by the operation: +1 for a load, -1 for an unload, 0
    // when only the visibility changes or nothing does.
    int loaded_change;
};

// "Hidden_Show": the state the form starts in and what is done to it.
std::string row_name(const Row& row) { return std::string(state_name(row.from)) + '_' + op_name(row.op); }

void PrintTo(const Row& row, std::ostream* os) { *os << row_name(row); }

class LifecycleTable : public ::testing::TestWithParam<Row> {};

// Brings one form to the row's start state, applies one operation, then checks the registry's
// state and count against the windows the host really holds, so the two cannot drift apart
// unnoticed.
TEST_P(LifecycleTable, StateAndLoadedCountFollowTheTable)
{
    const Row row = GetParam();
    Session s;
    s.log_in();
    const FormId form = FormId::frmDeamon;
    bring_to(s, form, row.from);
    // Stops the test here if the start state was not reached, since the differences measured below
    // would then belong to another row.
    ASSERT_EQ(s.state(form), row.from);
    const int before = s.registry.loaded_count();
    const std::size_t windows_before = s.host.window_count();

    switch (row.op) {
    case Op::Show: s.registry.show(form); break;
    case Op::Hide: s.registry.hide(form); break;
    case Op::Unload: s.registry.unload(form); break;
    }

    EXPECT_EQ(s.state(form), row.to);
    EXPECT_EQ(s.registry.loaded_count() - before, row.loaded_change);
    // The subtraction is unsigned, so an unload wraps: 2 - 3 gives the largest size_t, which the
    // cast turns back into -1 to match loaded_change.
    EXPECT_EQ(static_cast<int>(s.host.window_count() - windows_before), row.loaded_change);
    // The host returns null for a form without a window, so a form has a window exactly when it is
    // loaded. A hidden form still has one, with visible false.
    const auto* w = s.host.window(form);
    EXPECT_EQ(w != nullptr, row.to != NotLoaded);
    if (w) {
        EXPECT_EQ(w->visible, row.to == Visible);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStateTimesEveryOperation, LifecycleTable,
                         ::testing::Values(Row{NotLoaded, Op::Show, Visible, +1}, Row{NotLoaded, Op::Hide, Hidden, +1},
                                           Row{NotLoaded, Op::Unload, NotLoaded, 0}, Row{Hidden, Op::Show, Visible, 0},
                                           Row{Hidden, Op::Hide, Hidden, 0}, Row{Hidden, Op::Unload, NotLoaded, -1},
                                           Row{Visible, Op::Show, Visible, 0}, Row{Visible, Op::Hide, Hidden, 0},
                                           Row{Visible, Op::Unload, NotLoaded, -1}),
                         [](const auto& info) { return row_name(info.param); });

TEST(Lifecycle, ShowOfAVisibleFormOnlyRaisesIt)
{
    Session s;
    s.log_in();
    s.registry.show(FormId::frmProbes);
    // Drops the calls made by logging in and by the first show, so that the log holds what the
    // second show did and nothing else.
    s.host.clear_calls();
    s.registry.show(FormId::frmProbes);
    ASSERT_EQ(s.host.calls().size(), 1u);
    EXPECT_EQ(s.host.calls()[0].kind, K::RaiseAndActivate);
    EXPECT_EQ(s.host.calls()[0].form, FormId::frmProbes);
}

TEST(Lifecycle, LoadRealisesHiddenThenShowsRaisesAndFocusesFirstControl)
{
    Session s;
    s.registry.run();
    const auto& calls = s.host.calls();
    // Guards the fixed indexes below. It is a lower bound, so other calls may stand between
    // SetFocus and the final RunEventLoop.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, K::Realise);
    EXPECT_EQ(calls[1].kind, K::Show);
    EXPECT_EQ(calls[2].kind, K::RaiseAndActivate);
    EXPECT_EQ(calls[3].kind, K::SetFocus);
    EXPECT_EQ(calls[3].control, control(FormId::frmLogin, "txtUserName"));
    EXPECT_EQ(calls.back().kind, K::RunEventLoop);
}

TEST(Lifecycle, FocusIsSetOnlyOnTheFirstDisplayAfterALoad)
{
    Session s;
    s.log_in();
    s.registry.show(FormId::frmExitQues);
    s.registry.hide(FormId::frmExitQues);
    s.host.clear_calls();
    // Hiding kept the form loaded, so this display is not the first one after a load and must not
    // move the focus.
    s.registry.show(FormId::frmExitQues);
    EXPECT_TRUE(s.host.calls_of(K::SetFocus).empty()) << "a later display keeps the operator's focus";

    s.registry.unload(FormId::frmExitQues);
    s.host.clear_calls();
    s.registry.show(FormId::frmExitQues);
    ASSERT_EQ(s.host.calls_of(K::SetFocus).size(), 1u) << "a reloaded form starts at the first control again";
}

TEST(Lifecycle, HiddenFormKeepsTextAndUnloadedFormLosesIt)
{
    Session s;
    s.registry.run();
    ASSERT_TRUE(s.host.type(FormId::frmLogin, "txtUserName", "ops"));
    // Focus is moved off the first control on purpose. If it stayed on txtUserName, a kept focus
    // and one reset by a reload would look the same.
    ASSERT_TRUE(s.host.focus(FormId::frmLogin, "cmdCancel"));
    s.registry.show(FormId::AlertSystem); // keeps the run alive
    s.registry.hide(FormId::frmLogin);
    s.registry.show(FormId::frmLogin);
    EXPECT_EQ(s.host.text_of(FormId::frmLogin, "txtUserName"), "ops");
    EXPECT_EQ(s.host.window(FormId::frmLogin)->focus, control(FormId::frmLogin, "cmdCancel"));

    // Unloading destroys the window along with its text and focus, so the next show builds a new
    // one with an empty field and the focus on its first control.
    s.registry.unload(FormId::frmLogin);
    s.registry.show(FormId::frmLogin);
    EXPECT_EQ(s.host.text_of(FormId::frmLogin, "txtUserName"), "");
    EXPECT_EQ(s.host.window(FormId::frmLogin)->focus, control(FormId::frmLogin, "txtUserName"));
}

TEST(Lifecycle, UnloadOfAFormNotLoadedCreatesNothingAndDoesNotEnd)
{
    Session s;
    s.log_in();
    s.host.clear_calls();
    s.registry.unload(FormId::frmRules);
    EXPECT_TRUE(s.host.calls().empty());
    EXPECT_FALSE(s.registry.ended());
}

TEST(Lifecycle, ClosingTheStartUpFormFirstEndsTheApplication)
{
    Session s;
    s.registry.run();
    // After run() the login is the one form loaded, so closing it takes the count from 1 to 0 and
    // the application ends.
    ASSERT_TRUE(s.host.close(FormId::frmLogin));
    EXPECT_EQ(s.registry.loaded_count(), 0);
    EXPECT_TRUE(s.registry.ended());
    EXPECT_TRUE(s.host.quit_called());
    EXPECT_EQ(s.host.window_count(), 0u);
}

TEST(Lifecycle, EndIsCheckedOnlyBetweenReactions)
{
    Session s;
    s.registry.run();
    // A reaction that empties the registry and then loads a form again must
    // not end the application half way.
    static constexpr EventAction steps[] = {Unload(FormId::frmLogin), Show(FormId::frmDeamon)};
    // Both steps form a single reaction. The count is 0 after the unload and back to 1 after the
    // show, and the end is tested after that.
    s.registry.perform(FormId::frmLogin, steps);
    EXPECT_FALSE(s.host.quit_called());
    EXPECT_TRUE(s.visible(FormId::frmDeamon));
}

// The console's close box ends the run (see login_console_test.cpp); every
// other one unloads its own window and leaves the rest as they were.
TEST(Lifecycle, EveryOtherCloseBoxUnloadsOnlyItsWindow)
{
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto form = static_cast<FormId>(i);
        if (form == FormId::AlertSystem)
            continue;
        // Adds the form's name to any failure below, as the loop runs the same checks for each
        // form.
        SCOPED_TRACE(name_of(form));
        Session s;
        s.log_in();
        // A close box needs a visible window. For frmLogin this brings back the window that
        // logging in had hidden.
        s.registry.show(form);
        // The snapshot is taken after the show and before the close. Changing just the closed
        // form's entry then makes any side effect on another form a mismatch.
        std::array<FormState, kFormCount> expected{};
        for (std::size_t j = 0; j < kFormCount; ++j)
            expected[j] = s.state(static_cast<FormId>(j));
        expected[i] = NotLoaded;
        ASSERT_TRUE(s.host.close(form));
        for (std::size_t j = 0; j < kFormCount; ++j)
            EXPECT_EQ(s.state(static_cast<FormId>(j)), expected[j]) << name_of(static_cast<FormId>(j));
        EXPECT_FALSE(s.registry.ended());
    }
}

TEST(Lifecycle, HiddenFormsAloneDoNotKeepTheApplicationAlive)
{
    Session s;
    s.log_in();
    s.registry.hide(FormId::frmRules); // loaded, invisible
    ASSERT_FALSE(s.host.close(FormId::frmRules)) << "a hidden window has no close box to click";
    // The login is also loaded and hidden at this point. With the console gone nothing visible is
    // left, so the run ends and both hidden windows are destroyed, which brings the count to 0.
    ASSERT_TRUE(s.host.close(FormId::AlertSystem));
    EXPECT_TRUE(s.registry.ended());
    EXPECT_EQ(s.registry.loaded_count(), 0);
    EXPECT_EQ(s.host.window_count(), 0u);
}

TEST(Lifecycle, NoEventIsDeliveredAfterTheEnd)
{
    Session s;
    s.registry.run();
    ASSERT_TRUE(s.press(FormId::frmLogin, "Cancel"));
    ASSERT_TRUE(s.registry.ended());
    s.host.clear_calls();
    // The registry is called directly, because the host has no window left through which to send
    // the click. An empty call log afterwards shows that both late events were dropped.
    s.registry.clicked(FormId::frmLogin, 0);
    s.registry.close_requested(FormId::frmLogin);
    EXPECT_TRUE(s.host.calls().empty());
}

// ---------------------------------------------------------------- the end of the run

// A catalogue of its own, where the shipped windows never go: only hidden
// windows left, or a reaction that empties the registry and goes on. Three
// plain windows; the first has one button, whose reaction each row gives.
// The other twenty slots hold empty windows that no row loads.
constexpr FormId kFirst = FormId::frmLogin;
constexpr FormId kSecond = FormId::AlertSystem;
constexpr FormId kThird = FormId::frmDeamon;

// The registry a built-in step of a row reaches, to deliver an event while
// its reaction runs, as a host that pumps events inside a step would.
FormRegistry* registry_in_use = nullptr;

void close_own_form_meanwhile(StepContext& step) { registry_in_use->close_requested(step.self()); }

// Every form, last slot first: the catalogue's exit order.
constexpr std::array<EventAction, kFormCount> kExitOrder = [] {
    std::array<EventAction, kFormCount> steps{};
    for (std::size_t i = 0; i < kFormCount; ++i)
        steps[i] = Unload(static_cast<FormId>(kFormCount - 1 - i));
    return steps;
}();

class OwnCatalogue {
public:
    explicit OwnCatalogue(Reaction button_reaction)
        : button_{.Name = "Command1",
                  .Kind = ControlKind::CommandButton,
                  .Left = 120,
                  .Top = 120,
                  .Width = 1215,
                  .Height = 375,
                  .Caption = "Go",
                  .TabIndex = 0,
                  .Click = button_reaction}
    {
        for (std::size_t i = 0; i < kFormCount; ++i) {
            const auto form = static_cast<FormId>(i);
            forms_[i] = {.Name = form, .Caption = name_of(form), .ClientWidth = 3000, .ClientHeight = 1500};
            pointers_[i] = &forms_[i];
        }
        forms_[slot(kFirst)].Controls = {&button_, 1};
    }
    OwnCatalogue(const OwnCatalogue&) = delete;
    OwnCatalogue& operator=(const OwnCatalogue&) = delete;

    FormRegistry::Config config() const { return {.forms = pointers_, .shutdown = kExitOrder}; }

private:
    ControlDescription button_;
    std::array<FormDescription, kFormCount> forms_{};
    std::array<const FormDescription*, kFormCount> pointers_{};
};

enum class Event { ClickTheButton, CloseBoxOfTheFirst };

struct EndRow {
    const char* name;
    std::vector<EventAction> before; // performed on the registry, no event
    Event event;
    std::vector<EventAction> reaction; // the button's
    bool ends;
    std::array<FormState, 3> after; // the three windows, when the run goes on
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

class EndOfTheRun : public ::testing::TestWithParam<EndRow> {};

// The run ends after an event, never in the middle of its reaction, once no
// window is loaded or none is visible: a hidden window could only be shown
// again by a reaction of a visible one.
TEST_P(EndOfTheRun, IsDecidedAfterTheReactionFromWhatIsVisible)
{
    const EndRow& row = GetParam();
    const OwnCatalogue catalogue(row.reaction);
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, catalogue.config()};
    registry_in_use = &registry;
    registry.perform(kFirst, row.before);
    ASSERT_EQ(registry.state(kFirst), Visible);
    ASSERT_FALSE(registry.ended());
    host.clear_calls();

    if (row.event == Event::ClickTheButton) {
        ASSERT_TRUE(host.click(kFirst, "Command1"));
    } else {
        ASSERT_TRUE(host.close(kFirst));
    }
    registry_in_use = nullptr;

    EXPECT_EQ(registry.ended(), row.ends);
    const auto quits = host.calls_of(K::Quit);
    if (row.ends) {
        EXPECT_EQ(registry.loaded_count(), 0);
        EXPECT_EQ(host.window_count(), 0u);
        ASSERT_EQ(quits.size(), 1u);
        EXPECT_EQ(host.calls().back().kind, K::Quit) << "nothing happens after the host is told to leave its loop";
        return;
    }
    EXPECT_TRUE(quits.empty());
    const std::array<FormState, 3> now{registry.state(kFirst), registry.state(kSecond), registry.state(kThird)};
    EXPECT_EQ(now, row.after);
    const auto loaded = std::ranges::count_if(row.after, [](FormState f) { return f != NotLoaded; });
    EXPECT_EQ(registry.loaded_count(), loaded);
    EXPECT_EQ(host.window_count(), static_cast<std::size_t>(loaded));
}

INSTANTIATE_TEST_SUITE_P(Cases, EndOfTheRun,
                         ::testing::Values(
                             // The count touches zero, then a window is shown: the run goes on.
                             EndRow{"EmptiedThenShown",
                                    {Show(kFirst)},
                                    Event::ClickTheButton,
                                    {Unload(kFirst), Show(kSecond)},
                                    false,
                                    {NotLoaded, Visible, NotLoaded}},
                             // Nothing is visible for a moment, as in the login's own check.
                             EndRow{"NothingVisibleThenShown",
                                    {Show(kFirst)},
                                    Event::ClickTheButton,
                                    {Hide(kFirst), Show(kSecond)},
                                    false,
                                    {Hidden, Visible, NotLoaded}},
                             // The window is closed by an event delivered inside the reaction,
                             // which then shows another.
                             EndRow{"ClosedMeanwhileThenShown",
                                    {Show(kFirst)},
                                    Event::ClickTheButton,
                                    {Builtin(close_own_form_meanwhile), Show(kSecond)},
                                    false,
                                    {NotLoaded, Visible, NotLoaded}},
                             EndRow{"EmptiedAtTheEnd",
                                    {Show(kFirst)},
                                    Event::ClickTheButton,
                                    {Show(kSecond), Unload(kSecond), Unload(kFirst)},
                                    true,
                                    {}},
                             // Windows loaded hidden and no window visible: the run ends.
                             EndRow{"OnlyHiddenLeftByTheReaction",
                                    {Show(kFirst), Hide(kSecond)},
                                    Event::ClickTheButton,
                                    {Hide(kFirst)},
                                    true,
                                    {}},
                             EndRow{"OnlyHiddenLeftByTheCloseBox",
                                    {Show(kFirst), Hide(kSecond), Hide(kThird)},
                                    Event::CloseBoxOfTheFirst,
                                    {},
                                    true,
                                    {}},
                             EndRow{"EmptiedThenLoadedHidden",
                                    {Show(kFirst)},
                                    Event::ClickTheButton,
                                    {Unload(kFirst), Hide(kSecond)},
                                    true,
                                    {}},
                             // One visible window keeps the hidden ones.
                             EndRow{"HiddenKeptByAVisibleOne",
                                    {Show(kFirst), Hide(kSecond)},
                                    Event::ClickTheButton,
                                    {Show(kThird), Hide(kFirst)},
                                    false,
                                    {Hidden, Hidden, Visible}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The application's own catalogue is checked when it is built (see
// forms/catalogue.hpp); any other is refused here, in every build type.
TEST(Catalogue, TheRegistryRefusesOneOutOfSlotOrderOrIncomplete)
{
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    std::array<const FormDescription*, kFormCount> swapped{};
    std::ranges::copy(forms::all(), swapped.begin());
    // This catalogue is complete, but two descriptions sit in each other's slots. The second one
    // below keeps the order and lacks the last form, so each rule is broken on its own.
    std::swap(swapped[slot(FormId::frmRules)], swapped[slot(FormId::frmAcks)]);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THROW((FormRegistry{host, passwords, {.forms = swapped, .shutdown = forms::unload_all()}}),
                 std::invalid_argument);
    EXPECT_THROW((FormRegistry{host, passwords, {.forms = forms::all().first(kFormCount - 1), .shutdown = {}}}),
                 std::invalid_argument);
    // The refusal comes before any window is created, so the same host can serve the valid
    // registry built next.
    EXPECT_EQ(host.window_count(), 0u);
    EXPECT_NO_THROW((FormRegistry{host, passwords, forms::registry_config()}));
}

} // namespace
} // namespace tarn::testing
