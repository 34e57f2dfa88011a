#pragma once

#include <cstdint>
#include <deque>
#include <functional>

namespace tarn::qt {

// Puts the steps the program asks of the screen (shows, hides, activations,
// focus moves) there in the order they were asked for. No toolkit here:
// the host says what each step is and does, and tells of the X events that
// end a wait.
//
// Most steps take effect at once. Three wait for the window manager:
// - A show of a window the program withdrew, until the manager has let go
//   of it (its WM_STATE withdrawn or gone): ICCCM has a client wait for the
//   withdrawal to be complete before it maps the window again. Shown at
//   once after its hide, the rules window stayed unmapped under icewm,
//   which took the new map for one of the window it was letting go.
// - A show, until the server reports the window mapped. The manager maps a
//   window some time after it is asked to, while a hide goes to the server
//   straight away: without the wait, "show the notice, hide the list" put
//   the list off the screen before the notice came (every manager, by the
//   X server's own order of maps and unmaps). The shown window's own
//   activation and focus, asked for next, go with the show.
// - The take-off of the window that holds the keyboard while another of
//   ours is being activated, until the keyboard has moved (the rule is
//   KeyboardHandOff's): a manager that sees the focused window go first
//   hands the keyboard to a window of its own choosing.
// While a step waits, every later step waits behind it, whatever it is:
// a hide that went ahead of a waiting one took the rules list off the
// screen before the commit question above it (openbox, muffin).
class ScreenOrder {
public:
    using Window = std::uint64_t;
    enum class Kind { Show, TakeOff, Other };
    enum class State { Flowing, AwaitingWithdrawal, AwaitingMap, AwaitingKeyboard };

    struct Hooks {
        // Whether the window's take-off must wait until the keyboard has
        // moved to the window being activated.
        std::function<bool(Window)> keyboard_must_move_first;
        // Whether the manager still holds the window, withdrawn by the
        // program, as one it manages.
        std::function<bool(Window)> withdrawal_to_come;
        // Whether a map of the window just shown is still to come from the
        // server (never off X11, where no map is reported).
        std::function<bool(Window)> map_to_come;
        // The bound of a wait for a withdrawal or a map, for a manager that
        // never does either.
        std::function<void()> start_bound;
        std::function<void()> stop_bound;
    };

    explicit ScreenOrder(Hooks hooks) : hooks_(std::move(hooks)) {}
    ScreenOrder(const ScreenOrder&) = delete;
    ScreenOrder& operator=(const ScreenOrder&) = delete;

    // Carries the step out now, or after the steps asked for before it.
    void ask(Kind kind, Window window, std::function<void()> carry_out);

    // What ends a wait.
    void let_go(Window window); // the manager's mark on the window changed
    void mapped(Window window);
    void bound_passed();
    void keyboard_moved();
    // Carries out every step still waiting, in order, without waiting for
    // any manager: before a modal box, and at the end.
    void hurry();

    State state() const { return state_; }
    bool idle() const { return state_ == State::Flowing && waiting_.empty(); }

private:
    struct Step {
        Kind kind;
        Window window;
        std::function<void()> carry_out;
    };
    bool part_of_the_awaited_show(const Step& step) const;
    void go_on();
    void go_on_with_the_head();
    void carry_out(const Step& step, bool may_wait);

    Hooks hooks_;
    std::deque<Step> waiting_;
    State state_ = State::Flowing;
    Window awaited_ = 0; // the window whose withdrawal or map is awaited
    // Steps carried out here may ask for more (an activation that settles
    // at once ends a wait): those join the queue and this loop takes them.
    bool going_on_ = false;
};

} // namespace tarn::qt
