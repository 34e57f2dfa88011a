// The order in which steps reach the screen, driven by the events a window
// manager sends, without a display. Each row names what it models.

#include "host/screen_order.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using tarn::qt::ScreenOrder;
using Kind = ScreenOrder::Kind;
using State = ScreenOrder::State;

namespace {

constexpr ScreenOrder::Window kNotice = 1;   // the window a reaction shows
constexpr ScreenOrder::Window kQuestion = 2; // the clicked one, with the keyboard
constexpr ScreenOrder::Window kList = 3;     // another one the reaction hides

std::string name(ScreenOrder::Window w) { return w == kNotice ? "notice" : w == kQuestion ? "question" : "list"; }

// One input to the rules: a step asked for, or an event that ends a wait.
struct Input {
    enum class What { Ask, AskWhileCarriedOut, LetGo, Mapped, Bound, KeyboardMoved, Hurry, KeyboardSettles } what;
    Kind kind = Kind::Other;
    ScreenOrder::Window window = 0;
};

Input show(ScreenOrder::Window w) { return {Input::What::Ask, Kind::Show, w}; }
Input take_off(ScreenOrder::Window w) { return {Input::What::Ask, Kind::TakeOff, w}; }
Input activate(ScreenOrder::Window w) { return {Input::What::Ask, Kind::Other, w}; }
// A step whose carrying out asks for another (an activation that finds the
// keyboard already there and ends the wait, say).
Input activate_asking_a_take_off(ScreenOrder::Window w) { return {Input::What::AskWhileCarriedOut, Kind::Other, w}; }
// The manager lets go of a window the program withdrew.
Input let_go(ScreenOrder::Window w) { return {Input::What::LetGo, Kind::Other, w}; }
Input mapped(ScreenOrder::Window w) { return {Input::What::Mapped, Kind::Other, w}; }
const Input kBound{Input::What::Bound};
const Input kKeyboardMoved{Input::What::KeyboardMoved};
const Input kHurry{Input::What::Hurry};
// The keyboard reaches the activated window: no take-off has to wait any more.
const Input kKeyboardSettles{Input::What::KeyboardSettles};

struct Row {
    const char* name;
    // The take-offs that must wait for the keyboard while it has not settled.
    std::set<ScreenOrder::Window> holding_the_keyboard{};
    bool maps_reported = true; // false off X11
    // The windows the manager still holds after the program withdrew them.
    std::set<ScreenOrder::Window> held_by_the_manager{};
    std::vector<Input> inputs{};
    std::string carried_out{}; // in order
    State after = State::Flowing;
};

// A row is printed by its name.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class ScreenOrderTable : public testing::TestWithParam<Row> {};

TEST_P(ScreenOrderTable, StepsGoInTheOrderAsked)
{
    const Row& row = GetParam();
    std::string log;
    bool settled = false;
    std::set<ScreenOrder::Window> held = row.held_by_the_manager;
    int bounds_running = 0;
    ScreenOrder order({
        .keyboard_must_move_first =
            [&](ScreenOrder::Window w) { return !settled && row.holding_the_keyboard.count(w) > 0; },
        .withdrawal_to_come = [&](ScreenOrder::Window w) { return held.count(w) > 0; },
        .map_to_come = [&](ScreenOrder::Window) { return row.maps_reported; },
        .start_bound = [&] { ++bounds_running; },
        .stop_bound = [&] { --bounds_running; },
    });
    const auto step = [&log](Kind kind, ScreenOrder::Window w) {
        return [&log, kind, w] {
            log += (log.empty() ? "" : ", ") +
                   std::string(kind == Kind::Show      ? "show "
                               : kind == Kind::TakeOff ? "hide "
                                                       : "activate ") +
                   name(w);
        };
    };
    for (const Input& in : row.inputs) {
        switch (in.what) {
        case Input::What::Ask: order.ask(in.kind, in.window, step(in.kind, in.window)); break;
        case Input::What::AskWhileCarriedOut:
            order.ask(in.kind, in.window, [&, in] {
                step(in.kind, in.window)();
                order.ask(Kind::TakeOff, kList, step(Kind::TakeOff, kList));
            });
            break;
        case Input::What::LetGo:
            held.erase(in.window);
            order.let_go(in.window);
            break;
        case Input::What::Mapped: order.mapped(in.window); break;
        case Input::What::Bound:
            bounds_running = 0;
            order.bound_passed();
            break;
        case Input::What::KeyboardMoved: order.keyboard_moved(); break;
        case Input::What::Hurry: order.hurry(); break;
        case Input::What::KeyboardSettles:
            settled = true;
            order.keyboard_moved();
            break;
        }
    }
    EXPECT_EQ(log, row.carried_out);
    EXPECT_EQ(order.state(), row.after);
    EXPECT_EQ(order.idle(), row.after == State::Flowing) << "steps left waiting";
    EXPECT_LE(bounds_running, 1);
    if (row.after != State::AwaitingMap && row.after != State::AwaitingWithdrawal) {
        EXPECT_EQ(bounds_running, 0) << "a bound left running";
    }
}

const Row kRows[] = {
    // Every manager maps a window some time after it is asked to, while an
    // unmap takes effect at once: "Yes" under the delete question put the
    // list off the screen before the notice came (openbox, X server order).
    {.name = "AShowHoldsTheNextHideUntilTheServerMapsIt",
     .inputs = {show(kNotice), take_off(kList)},
     .carried_out = "show notice",
     .after = State::AwaitingMap},
    {.name = "TheMapLetsTheNextStepsGo",
     .inputs = {show(kNotice), take_off(kList), activate(kNotice), mapped(kNotice)},
     .carried_out = "show notice, hide list, activate notice"},
    {.name = "AMapOfAnotherWindowLetsNothingGo",
     .inputs = {show(kNotice), take_off(kList), mapped(kList)},
     .carried_out = "show notice",
     .after = State::AwaitingMap},
    // The shown window's activation and focus go with its show, before the
    // map, as the toolkit's own deferred activation does: asked for after
    // the map, the request reached openbox after the operator had clicked
    // another window, and took the keyboard back from it.
    {.name = "TheShownWindowsOwnActivationGoesWithItsShow",
     .inputs = {show(kNotice), activate(kNotice), activate(kNotice), take_off(kList)},
     .carried_out = "show notice, activate notice, activate notice",
     .after = State::AwaitingMap},
    {.name = "AnotherWindowsActivationWaitsForTheMap",
     .inputs = {show(kNotice), activate(kList), activate(kNotice)},
     .carried_out = "show notice",
     .after = State::AwaitingMap},
    // A manager that never maps (or a map the server never reports) costs
    // the bound, not the steps.
    {.name = "TheMapBoundLetsTheStepsGo",
     .inputs = {show(kNotice), take_off(kList), kBound},
     .carried_out = "show notice, hide list"},
    // ICCCM has a client wait for the manager to let go of a window it
    // withdrew before it maps it again: shown at once after its hide, the
    // rules window stayed unmapped under icewm.
    {.name = "AShowWaitsForTheManagerToLetGoOfTheWindow",
     .held_by_the_manager = {kList},
     .inputs = {show(kList), activate(kList)},
     .carried_out = "",
     .after = State::AwaitingWithdrawal},
    {.name = "TheManagerLettingGoLetsTheShowGo",
     .held_by_the_manager = {kList},
     .inputs = {show(kList), activate(kList), let_go(kNotice), let_go(kList)},
     .carried_out = "show list, activate list",
     .after = State::AwaitingMap},
    {.name = "AManagerThatNeverLetsGoCostsTheBound",
     .held_by_the_manager = {kList},
     .inputs = {show(kList), take_off(kNotice), kBound},
     .carried_out = "show list",
     .after = State::AwaitingMap},
    // Off X11 no map is reported, and nothing waits for one.
    {.name = "WithoutMapsReportedAShowHoldsNothing",
     .maps_reported = false,
     .inputs = {show(kNotice), take_off(kList)},
     .carried_out = "show notice, hide list"},
    // "Yes" under the commit question: the question holds the keyboard and
    // waits for it to reach the notice; the list's hide went ahead of it
    // and left the question alone on the desktop (openbox, muffin).
    {.name = "AWaitingTakeOffHoldsEveryLaterStep",
     .holding_the_keyboard = {kQuestion},
     .inputs = {show(kNotice), activate(kNotice), mapped(kNotice), take_off(kQuestion), take_off(kList)},
     .carried_out = "show notice, activate notice",
     .after = State::AwaitingKeyboard},
    {.name = "TheKeyboardReachingTheNoticeLetsTheTakeOffsGoInOrder",
     .holding_the_keyboard = {kQuestion},
     .inputs = {show(kNotice), activate(kNotice), mapped(kNotice), take_off(kQuestion), take_off(kList),
                kKeyboardSettles},
     .carried_out = "show notice, activate notice, hide question, hide list"},
    // The wait given up (the bound passed twice, or the operator clicked)
    // lets the waiting take-off go all the same.
    {.name = "AWaitGivenUpLetsTheTakeOffGo",
     .holding_the_keyboard = {kQuestion},
     .inputs = {show(kNotice), mapped(kNotice), take_off(kQuestion), kKeyboardMoved},
     .carried_out = "show notice, hide question"},
    {.name = "ATakeOffOfAWindowWithoutTheKeyboardGoesAtOnce",
     .holding_the_keyboard = {kQuestion},
     .inputs = {take_off(kList), take_off(kQuestion)},
     .carried_out = "hide list",
     .after = State::AwaitingKeyboard},
    // Whether a take-off waits is judged at its turn, behind a map.
    {.name = "ATakeOffBehindAMapIsJudgedAtItsTurn",
     .holding_the_keyboard = {kQuestion},
     .inputs = {show(kNotice), take_off(kQuestion), kKeyboardSettles, mapped(kNotice)},
     .carried_out = "show notice, hide question"},
    {.name = "AStepAskedForWhileOneIsCarriedOutComesAfterIt",
     .inputs = {activate_asking_a_take_off(kNotice), take_off(kQuestion)},
     .carried_out = "activate notice, hide list, hide question"},
    // Before a modal box, and at the end, everything waiting goes in order.
    {.name = "HurryCarriesOutEveryWaitingStepInOrder",
     .holding_the_keyboard = {kQuestion},
     .inputs = {show(kNotice), take_off(kQuestion), take_off(kList), activate(kNotice), kHurry},
     .carried_out = "show notice, hide question, hide list, activate notice"},
    {.name = "AKeyboardMoveWithNothingWaitingChangesNothing",
     .inputs = {kKeyboardMoved, take_off(kList)},
     .carried_out = "hide list"},
};

INSTANTIATE_TEST_SUITE_P(Rules, ScreenOrderTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
