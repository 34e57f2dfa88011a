// The keyboard rules driven by the X events of a modelled server and
// window manager, without a display. Each row names the rule and the
// manager behaviour it models; each fails without its rule.

#include "host/keyboard_rules.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

using tarn::qt::KeyboardRules;
using Window = KeyboardRules::Window;
using Note = KeyboardRules::Note;

namespace {

constexpr Window kConsole = 1;
constexpr Window kQuestion = 2; // the clicked window, with the keyboard
constexpr Window kNotice = 3;   // the window the reaction shows
constexpr Window kBox = 4;      // a message box
constexpr Window kStranger = 9; // a window of another program

std::string name(Window w)
{
    switch (w) {
    case kConsole: return "console";
    case kQuestion: return "question";
    case kNotice: return "notice";
    case kBox: return "box";
    case kStranger: return "stranger";
    default: return "nothing";
    }
}

// The X server and the manager as far as the rules can see them, and what
// the rules did, in order.
struct ModelledWorld final : KeyboardRules::World {
    std::set<Window> shown_windows{kConsole, kQuestion};
    Window focus = kQuestion;
    std::optional<Window> active = kQuestion;
    Window box = 0;
    std::deque<std::function<void()>> posted;
    std::string log;

    void did(const std::string& what) { log += (log.empty() ? "" : ", ") + what; }

    bool ours(Window w) const override { return w >= kConsole && w <= kBox; }
    bool shown(Window w) const override { return shown_windows.count(w) > 0; }
    bool viewable(Window w) const override { return shown(w); }
    Window input_focus() const override { return focus; }
    std::optional<Window> manager_active() const override { return active; }
    Window modal_box() const override { return box; }
    bool maps_reported() const override { return true; }
    bool manager_holds(Window) const override { return false; }
    void ask_for_activation(Window w) override { did("ask to activate " + name(w)); }
    void ask_for_order_mark(Window) override {}
    void give_keyboard(Window w) override
    {
        did("give the keyboard to " + name(w));
        focus = w;
    }
    void withdraw(Window w) override { did("withdraw " + name(w)); }
    void after_events(std::function<void()> then) override { posted.push_back(std::move(then)); }
    void check_the_toolkits_focus() override {}
    void start_activation_bound() override {}
    void stop_activation_bound() override {}
    void start_manager_bound() override {}
    void stop_manager_bound() override {}
};

// One input: an X event, a step asked of the screen, or a change the world
// made on its own.
struct Input {
    enum class What {
        Show,          // the host shows the window: it is expected to be activated
        Activate,      // the host asks for the activation
        TakeOff,       // the host asks to hide the window
        Keyboard,      // the server moves the keyboard there, with its focus event
        ManagerNames,  // the manager names the window active
        Mark,          // the order mark of the activation request arrives
        Key,           // a key with its time reaches the window
        Press,         // a button press with its time
        Offer,         // the manager offers the window the keyboard
        Mapped,        // the server reports the window mapped
        Hidden,        // the toolkit hides the window itself
        BoxUp,         // a modal box comes up and has the keyboard
        BoxClosing,    // the box closes; its parent is the window
        BoundPassed,   // the activation's bound passes
        EventsHandled, // the toolkit has handled the events read so far
    } what;
    Window window = 0;
    KeyboardRules::Time time = 0;
};

Input show(Window w) { return {Input::What::Show, w}; }
Input activate(Window w) { return {Input::What::Activate, w}; }
Input take_off(Window w) { return {Input::What::TakeOff, w}; }
Input keyboard_to(Window w) { return {Input::What::Keyboard, w}; }
Input manager_names(Window w) { return {Input::What::ManagerNames, w}; }
Input mark(Window w) { return {Input::What::Mark, w}; }
Input key(Window w, KeyboardRules::Time t = 100) { return {Input::What::Key, w, t}; }
Input press(Window w, KeyboardRules::Time t) { return {Input::What::Press, w, t}; }
Input offer(Window w) { return {Input::What::Offer, w}; }
Input mapped(Window w) { return {Input::What::Mapped, w}; }
Input hidden(Window w) { return {Input::What::Hidden, w}; }
Input box_up() { return {Input::What::BoxUp, kBox}; }
Input box_closing(Window parent) { return {Input::What::BoxClosing, parent}; }
const Input kBoundPassed{Input::What::BoundPassed};
const Input kEventsHandled{Input::What::EventsHandled};

struct Row {
    const char* name;
    std::vector<Input> inputs;
    std::string log; // what the rules did and decided, in order
    KeyboardRules::Activation after = KeyboardRules::Activation::None;
};

void play(KeyboardRules& rules, ModelledWorld& world, const Input& in)
{
    const auto note = [&](Note::Kind kind) {
        if (rules.note({.kind = kind, .time = in.time, .window = in.window}) == KeyboardRules::Verdict::Drop)
            world.did("drop the event for " + name(in.window));
    };
    switch (in.what) {
    case Input::What::Show:
        world.shown_windows.insert(in.window);
        rules.expect_activation(in.window);
        break;
    case Input::What::Activate: rules.activate(in.window); break;
    case Input::What::TakeOff:
        rules.ask(tarn::qt::ScreenOrder::Kind::TakeOff, in.window, [&world, w = in.window] {
            world.did("hide " + name(w));
            world.shown_windows.erase(w);
        });
        break;
    case Input::What::Keyboard:
        world.focus = in.window;
        note(Note::Kind::FocusIn);
        break;
    case Input::What::ManagerNames:
        world.active = in.window;
        note(Note::Kind::ActiveWindow);
        break;
    case Input::What::Mark: note(Note::Kind::OrderMark); break;
    case Input::What::Key: {
        note(Note::Kind::Key);
        if (const Window to = rules.key_meant_for(in.window); to != 0)
            world.did("pass the key on to " + name(to));
        break;
    }
    case Input::What::Press: note(Note::Kind::ButtonPress); break;
    case Input::What::Offer: note(Note::Kind::FocusOffer); break;
    case Input::What::Mapped: note(Note::Kind::Mapped); break;
    case Input::What::Hidden: world.shown_windows.erase(in.window); break;
    case Input::What::BoxUp:
        world.shown_windows.insert(kBox);
        world.box = kBox;
        world.focus = kBox;
        break;
    case Input::What::BoxClosing:
        rules.box_closing(in.window);
        world.shown_windows.erase(kBox);
        world.box = 0;
        break;
    case Input::What::BoundPassed: rules.activation_bound_passed(); break;
    case Input::What::EventsHandled:
        while (!world.posted.empty()) {
            auto then = std::move(world.posted.front());
            world.posted.pop_front();
            then();
        }
        break;
    }
}

// A row is printed by its name.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class KeyboardRulesTable : public testing::TestWithParam<Row> {};

TEST_P(KeyboardRulesTable, DoWhatTheManagerNeeds)
{
    const Row& row = GetParam();
    ModelledWorld world;
    KeyboardRules rules(world);
    for (const Input& in : row.inputs)
        play(rules, world, in);
    EXPECT_EQ(world.log, row.log);
    EXPECT_EQ(rules.activation(), row.after);
}

// "Yes" under a question: show the notice, hide the question (which has
// the keyboard). The notice is mapped before the hide's turn comes.
const std::vector<Input> kShowTheNoticeHideTheQuestion = {show(kNotice), activate(kNotice), mapped(kNotice),
                                                          kEventsHandled, take_off(kQuestion)};

std::vector<Input> then(std::vector<Input> first, const std::vector<Input>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const Row kRows[] = {
    // kwin and mutter, seeing the focused window go first, give the
    // keyboard to a window of their own choosing (the console): the hide
    // waits for the activation to land.
    {.name = "TheHideOfTheWindowWithTheKeyboardWaitsForTheActivation",
     .inputs = kShowTheNoticeHideTheQuestion,
     .log = "ask to activate notice",
     .after = KeyboardRules::Activation::Asked},
    // A manager that moves the X focus before it names the window active
    // still counts the question as focused: the wait lasts until it agrees.
    {.name = "TheWaitEndsOnlyOnceTheManagerNamesTheWindowActive",
     .inputs = then(kShowTheNoticeHideTheQuestion,
                    {mark(kNotice), keyboard_to(kNotice), kEventsHandled, manager_names(kNotice), kEventsHandled}),
     .log = "ask to activate notice, hide question"},
    {.name = "AFocusWithoutTheManagersWordDoesNotEndTheWait",
     .inputs = then(kShowTheNoticeHideTheQuestion, {mark(kNotice), keyboard_to(kNotice), kEventsHandled}),
     .log = "ask to activate notice",
     .after = KeyboardRules::Activation::Asked},
    // mutter refuses a request older than the operator's last input: a key
    // typed before a loaded mutter got round to it left the keyboard on
    // the question. It is asked once more, then the hide goes regardless.
    {.name = "ARefusedActivationIsAskedForOnceMore",
     .inputs = then(kShowTheNoticeHideTheQuestion, {kBoundPassed}),
     .log = "ask to activate notice, ask to activate notice",
     .after = KeyboardRules::Activation::AskedAgain},
    {.name = "TheSecondBoundLetsTheHideGo",
     .inputs = then(kShowTheNoticeHideTheQuestion, {kBoundPassed, kBoundPassed}),
     .log = "ask to activate notice, ask to activate notice, hide question"},
    // Keys typed after the click that showed the notice, before the
    // manager moved the keyboard, reach the question: they are the notice's.
    {.name = "TypeAheadGoesToTheWindowBeingActivated",
     .inputs = {show(kNotice), key(kQuestion), activate(kNotice), key(kQuestion), key(kNotice)},
     .log = "pass the key on to notice, ask to activate notice, pass the key on to notice",
     .after = KeyboardRules::Activation::Asked},
    // The keyboard moved to another window of ours after the request (the
    // manager's or the operator's choice): the wait and the type-ahead end.
    {.name = "AMoveToAnotherOfOursAfterTheRequestEndsTheWait",
     .inputs = then(kShowTheNoticeHideTheQuestion,
                    {mark(kNotice), keyboard_to(kConsole), manager_names(kConsole), kEventsHandled, key(kConsole)}),
     .log = "ask to activate notice, hide question"},
    // A focus event sent before the request (the manager's answer to an
    // earlier hide, say) says nothing of the answer to it.
    {.name = "AFocusEventFromBeforeTheRequestSaysNothing",
     .inputs = then(kShowTheNoticeHideTheQuestion,
                    {keyboard_to(kConsole), manager_names(kConsole), kEventsHandled, key(kConsole)}),
     .log = "ask to activate notice, pass the key on to notice",
     .after = KeyboardRules::Activation::Asked},
    // The operator points at a window of their own choosing.
    {.name = "AClickEndsTheWait",
     .inputs = then(kShowTheNoticeHideTheQuestion, {press(kConsole, 200), kEventsHandled, key(kConsole)}),
     .log = "ask to activate notice, hide question"},
    {.name = "AnActivatedWindowThatWentIsWaitedForNoLonger",
     .inputs = {show(kNotice), activate(kNotice), mapped(kNotice), kEventsHandled, hidden(kNotice),
                take_off(kQuestion)},
     .log = "ask to activate notice, hide question"},
    // mutter, marco and fluxbox act late on a loaded machine: a focus event
    // or an offer for a window already hidden would make the toolkit move
    // its focus on to the next control.
    {.name = "AHiddenWindowIsOfferedNothing",
     .inputs = {hidden(kQuestion), keyboard_to(kQuestion), offer(kQuestion), offer(kConsole)},
     .log = "drop the event for question, drop the event for question"},
    // mutter in a Wayland session maps a window whose hide came before its
    // map, and keeps it managed.
    {.name = "AHiddenWindowMappedAgainIsWithdrawn",
     .inputs = {hidden(kQuestion), mapped(kQuestion), mapped(kConsole)},
     .log = "withdraw question, drop the event for question"},
    // A manager that leaves the keyboard nowhere, or on a window of its
    // own, as the box closes would lose the keys typed after "OK": the
    // box passes it to its parent while it still holds it.
    {.name = "TheBoxGivesTheKeyboardBackToItsParent",
     .inputs = {box_up(), box_closing(kQuestion)},
     .log = "give the keyboard to question"},
    {.name = "TheBoxGivesNothingItDoesNotHold",
     .inputs = {box_up(), keyboard_to(kStranger), box_closing(kQuestion)},
     .log = ""},
    // kwin gives the keyboard to the window behind the box when it is
    // clicked, and refuses the box's request to take it back.
    {.name = "TheBoxTakesTheKeyboardBackFromTheWindowBehind",
     .inputs = {box_up(), keyboard_to(kQuestion)},
     .log = "give the keyboard to box"},
    // A click on a window behind the box, which a manager held to focus
    // that window and passes on after the box has closed, was made while
    // no other window took input.
    {.name = "AClickMadeUnderTheBoxIsDroppedAfterIt",
     .inputs = {box_up(), key(kBox, 300), box_closing(kQuestion), press(kQuestion, 250), press(kQuestion, 350)},
     .log = "give the keyboard to question, drop the event for question"},
};

INSTANTIATE_TEST_SUITE_P(Rules, KeyboardRulesTable, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
