#include "keyboard_rules.hpp"

#include <utility>

namespace tarn::qt {

namespace {

// Server times wrap round; a later time is one less than half the range on.
bool later(KeyboardRules::Time a, KeyboardRules::Time b) { return static_cast<std::int32_t>(a - b) > 0; }

} // namespace

KeyboardRules::KeyboardRules(World& world)
    : world_(world),
      order_({
          .keyboard_must_move_first = [this](Window w) { return keyboard_must_move_first(w); },
          .withdrawal_to_come =
              [this](Window w) {
                  return world_.maps_reported() && world_.ours(w) && !world_.shown(w) && world_.manager_holds(w);
              },
          .map_to_come = [this](Window w) { return world_.maps_reported() && world_.shown(w); },
          .start_bound = [this] { world_.start_manager_bound(); },
          .stop_bound = [this] { world_.stop_manager_bound(); },
      })
{
}

void KeyboardRules::ask(ScreenOrder::Kind kind, Window window, std::function<void()> step)
{
    order_.ask(kind, window, std::move(step));
}

void KeyboardRules::manager_bound_passed() { order_.bound_passed(); }

void KeyboardRules::hurry() { order_.hurry(); }

// Only a client that holds the keyboard may pass it on; otherwise the
// window manager is asked, as the toolkit does.
bool KeyboardRules::we_hold_the_keyboard() const
{
    const Window focus = world_.input_focus();
    return focus != 0 && world_.ours(focus);
}

// Keys typed from the show on were typed after the input that showed the
// window, for it.
void KeyboardRules::expect_activation(Window window)
{
    forget_activation();
    activation_ = Activation::Expected;
    activating_ = window;
}

void KeyboardRules::activate(Window window)
{
    activation_ = Activation::Asked;
    activating_ = window;
    ask_for_the_activation();
    finish_if_settled(window);
}

void KeyboardRules::ask_for_the_activation()
{
    world_.ask_for_activation(activating_);
    since_ = SinceTheRequest::Nothing;
    world_.ask_for_order_mark(activating_);
    world_.start_activation_bound();
}

// A manager that refuses focus to a request older than the operator's last
// input (mutter does) refuses the activation when the operator types before
// it has got round to it, as on a loaded machine: the keyboard then stays on
// the clicked window, which is about to go. While it does, the request is
// made once more; it carries the time of the newest input. Then the hide
// goes ahead whatever the manager did.
void KeyboardRules::activation_bound_passed()
{
    const Window focus = world_.input_focus();
    if (activation_ == Activation::Asked && focus != 0 && world_.ours(focus) && focus != activating_) {
        activation_ = Activation::AskedAgain;
        ask_for_the_activation();
        return;
    }
    finish_waiting();
}

// The wait is over once the keyboard is on `on` (when 0: on the activated
// window, or on another of ours it moved to after the request) and the
// manager names that window active too, when it keeps that name at all.
// The X focus alone is not enough: a manager that has moved it but not yet
// taken note of its own move still counts the window being hidden as the
// focused one, and hands the keyboard to a window of its own choosing when
// that goes (kwin and mutter picked the console).
void KeyboardRules::finish_if_settled(Window on)
{
    if (activation_ == Activation::None)
        return;
    if (!world_.shown(activating_)) {
        finish_waiting();
        return;
    }
    const Window focus = world_.input_focus();
    if (focus == 0 || !world_.ours(focus))
        return;
    if (on != 0 ? focus != on : focus != activating_ && since_ != SinceTheRequest::KeyboardMoved)
        return;
    if (const std::optional<Window> active = world_.manager_active(); active && *active != focus)
        return;
    finish_waiting();
}

// The server is asked only while an activation is in flight: every other
// hide goes at once, without a round trip. An activated window that has
// gone itself is waited for no longer.
bool KeyboardRules::keyboard_must_move_first(Window window)
{
    if (activation_ != Activation::None && !world_.shown(activating_))
        forget_activation();
    return activation_ != Activation::None && activating_ != window && world_.input_focus() == window;
}

void KeyboardRules::forget_activation()
{
    world_.stop_activation_bound();
    activation_ = Activation::None;
    activating_ = 0;
    since_ = SinceTheRequest::Nothing;
}

void KeyboardRules::finish_waiting()
{
    forget_activation();
    order_.keyboard_moved();
}

// Until the activated window has the keyboard, keys that reach another
// window of ours were typed after the input that showed it, for it. Not
// while a box is up: no other window takes input then.
KeyboardRules::Window KeyboardRules::key_meant_for(Window window) const
{
    if (activation_ == Activation::None || window == activating_ || !world_.shown(activating_) ||
        world_.modal_box() != 0)
        return 0;
    return activating_;
}

// While a message box is up no other window of ours takes input, yet some
// managers (kwin) hand the keyboard to the window behind it when that is
// clicked, and refuse the toolkit's request to activate the box again: the
// operator's Enter would then reach no one. The program holds the keyboard
// at that moment, so it gives it to the box itself.
void KeyboardRules::keep_the_box_in_front(Window focused)
{
    const Window box = world_.modal_box();
    if (box == 0 || !world_.shown(box) || box == focused || !world_.ours(focused) || !world_.viewable(box))
        return;
    // The focus event carries no time, and the manager's change came after
    // the operator's last input, so that time would be refused: the change
    // is answered as it stands.
    world_.give_keyboard(box);
}

// A click made on a window behind the box while it was up, which a manager
// held (to focus that window) and passes on only after the box has closed:
// it was made while no other window took input, so it is dropped, as the
// box would have dropped it.
// Events can come out of their order of time: a click a manager held comes
// after keys pressed later (and the input extension may deliver one input
// twice), so the time only moves forward.
void KeyboardRules::note_input_time(Time time)
{
    if (last_input_time_ == 0 || later(time, last_input_time_))
        last_input_time_ = time;
}

bool KeyboardRules::made_under_a_closed_box(Time time) const
{
    return box_closed_at_ != 0 && time != 0 && later(box_closed_at_, time);
}

// The box gives the keyboard back to its parent itself as it closes,
// whichever way it is dismissed, as ICCCM lets a client that holds the
// keyboard do: keys typed after the dismissal then reach the parent even
// where the manager would leave the keyboard nowhere, or on a window of its
// own choosing, for a moment.
void KeyboardRules::box_closing(Window parent)
{
    box_closed_at_ = last_input_time_;
    if (parent == 0 || !world_.shown(parent) || !world_.viewable(parent) || !we_hold_the_keyboard() ||
        world_.input_focus() == parent)
        return;
    // We hold the keyboard at this instant, so the change cannot undo a
    // later choice of the operator's. The time of the dismissing input is
    // not used: a manager answering an earlier click may have given the box
    // the keyboard with a later time of its own, and the server would then
    // refuse the request.
    world_.give_keyboard(parent);
}

KeyboardRules::Verdict KeyboardRules::note(const Note& note)
{
    using Kind = Note::Kind;
    switch (note.kind) {
    case Kind::Key:
    case Kind::Dismissal: note_input_time(note.time); break;
    case Kind::ButtonPress:
    case Kind::ButtonRelease:
        if (made_under_a_closed_box(note.time))
            return Verdict::Drop;
        note_input_time(note.time);
        // The operator points at a window of their own choosing.
        if (note.kind == Kind::ButtonPress && activation_ != Activation::None) {
            activation_ = Activation::None;
            activating_ = 0;
            world_.after_events([this] { finish_waiting(); });
        }
        break;
    case Kind::FocusOffer:
    case Kind::FocusIn:
        // A focus event, a manager's offer of the keyboard or a request to
        // activate a window read after the window was hidden is old news:
        // the server takes the keyboard off a window as it goes, and a
        // manager may still act on an activation asked for before the hide
        // (mutter, marco and fluxbox, late on a loaded machine; the request
        // itself comes back to us too). The toolkit would make the hidden
        // window its active one, find the focused field not showing and
        // move the focus on, so the field would not have it when the window
        // came back.
        if (world_.ours(note.window) && !world_.shown(note.window))
            return Verdict::Drop;
        if (note.kind == Kind::FocusOffer)
            break;
        keep_the_box_in_front(note.window);
        if (world_.ours(note.window)) {
            world_.after_events([this] { world_.check_the_toolkits_focus(); });
            // The activated window has the keyboard, or the manager or the
            // operator chose another of ours: either way the wait ends once
            // the manager agrees, and the toolkit has seen the focus event.
            if (activation_ != Activation::None) {
                if (since_ == SinceTheRequest::OrderMark)
                    since_ = SinceTheRequest::KeyboardMoved;
                world_.after_events([this] { finish_if_settled(); });
            }
        }
        break;
    case Kind::OrderMark:
        if (activation_ != Activation::None && note.window == activating_ && since_ == SinceTheRequest::Nothing)
            since_ = SinceTheRequest::OrderMark;
        break;
    case Kind::ActiveWindow:
        if (activation_ != Activation::None)
            world_.after_events([this] { finish_if_settled(); });
        break;
    case Kind::Mapped:
        // A window the program has hidden stays off the screen, whoever
        // maps it. A hide that reached the server after the manager had
        // framed the window's show but before it had mapped it had nothing
        // to unmap, and mutter in a Wayland session (which maps in its next
        // frame) then let go of the window still mapped and took it up
        // again: on the screen, while the program counted it hidden. The
        // toolkit is not told of the map: it would act on an activation it
        // had put off until then.
        if (world_.ours(note.window) && !world_.shown(note.window)) {
            world_.withdraw(note.window);
            return Verdict::Drop;
        }
        world_.after_events([this, w = note.window] { order_.mapped(w); });
        break;
    case Kind::ManagerState: world_.after_events([this, w = note.window] { order_.let_go(w); }); break;
    }
    return Verdict::Pass;
}

} // namespace tarn::qt
