// The registry's lifecycle: every state against every operation, the loaded
// count, and when the application ends.

#include "recording/session.hpp"

#include <algorithm>
#include <array>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarn::testing {
namespace {

using K = RecordingHost::CallKind;
using enum FormState;

// Puts `form` into `state` in a session where the console keeps the
// application alive.
void bring_to(Session& s, FormId form, FormState state)
{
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
    int loaded_change;
};

// "Hidden_Show": the state the form starts in and what is done to it.
std::string row_name(const Row& row) { return std::string(state_name(row.from)) + '_' + op_name(row.op); }

void PrintTo(const Row& row, std::ostream* os) { *os << row_name(row); }

class LifecycleTable : public ::testing::TestWithParam<Row> {};

TEST_P(LifecycleTable, StateAndLoadedCountFollowTheTable)
{
    const Row row = GetParam();
    Session s;
    s.log_in();
    const FormId form = FormId::frmDeamon;
    bring_to(s, form, row.from);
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
    EXPECT_EQ(static_cast<int>(s.host.window_count() - windows_before), row.loaded_change);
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
    ASSERT_TRUE(s.host.focus(FormId::frmLogin, "cmdCancel"));
    s.registry.show(FormId::AlertSystem); // keeps the run alive
    s.registry.hide(FormId::frmLogin);
    s.registry.show(FormId::frmLogin);
    EXPECT_EQ(s.host.text_of(FormId::frmLogin, "txtUserName"), "ops");
    EXPECT_EQ(s.host.window(FormId::frmLogin)->focus, control(FormId::frmLogin, "cmdCancel"));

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
        SCOPED_TRACE(name_of(form));
        Session s;
        s.log_in();
        s.registry.show(form);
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
    s.registry.clicked(FormId::frmLogin, 0);
    s.registry.close_requested(FormId::frmLogin);
    EXPECT_TRUE(s.host.calls().empty());
}

// The application's own catalogue is checked when it is built (see
// forms/catalogue.hpp); any other is refused here, in every build type.
TEST(Catalogue, TheRegistryRefusesOneOutOfSlotOrderOrIncomplete)
{
    RecordingHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    std::array<const FormDescription*, kFormCount> swapped{};
    std::ranges::copy(forms::all(), swapped.begin());
    std::swap(swapped[slot(FormId::frmRules)], swapped[slot(FormId::frmAcks)]);
    EXPECT_THROW((FormRegistry{host, passwords, {.forms = swapped, .shutdown = forms::unload_all()}}),
                 std::invalid_argument);
    EXPECT_THROW((FormRegistry{host, passwords, {.forms = forms::all().first(kFormCount - 1), .shutdown = {}}}),
                 std::invalid_argument);
    EXPECT_EQ(host.window_count(), 0u);
    EXPECT_NO_THROW((FormRegistry{host, passwords, forms::registry_config()}));
}

} // namespace
} // namespace tarn::testing
