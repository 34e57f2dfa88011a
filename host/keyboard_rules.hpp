#pragma once

#include "screen_order.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace tarn::qt {

// The rule book of how the keyboard moves between the program's own
// windows and of when a step may reach the screen, with no toolkit: the
// adapter (KeyboardHandOff) turns X events into notes, answers what the
// rules ask of the world, and carries out the actions they call for. Each
// rule's reason stands beside it in keyboard_rules.cpp; the table in
// tests/rules/keyboard_rules_test.cpp has a row for each.
//
// A window manager moves the keyboard some time after it is asked to, and
// meanwhile keys go to whichever window had it, or nowhere:
// - Show activates, and the steps after it wait (ScreenOrder): a hide of the
//   window with the keyboard waits until the manager has moved the keyboard
//   to the activated window and names it active, within a bound, asked once
//   more when the manager refused it.
// - Type-ahead: until then, keys that reach another window of ours go to
//   the activated one.
// - A hidden window is offered nothing, and stays off the screen whoever
//   maps it.
// - A message box gives the keyboard back to its parent as it closes, takes
//   it back from a window behind it, and a click made under it that a
//   manager passes on after it has closed is dropped.
class KeyboardRules {
public:
    using Window = ScreenOrder::Window; // an X window; 0 is none
    using Time = std::uint32_t;         // X server time; 0 is CurrentTime

    // What the rules may ask of the toolkit and the X server, and the
    // actions they may take.
    class World {
    public:
        // A top-level window of ours.
        virtual bool ours(Window w) const = 0;
        // The toolkit has it shown (whatever the server has mapped).
        virtual bool shown(Window w) const = 0;
        // Mapped with all its ancestors, so it can take the keyboard.
        virtual bool viewable(Window w) const = 0;
        // The window with the keyboard as the X server holds it; 0 for none.
        virtual Window input_focus() const = 0;
        // The window the manager names active; nothing when it keeps no
        // such name.
        virtual std::optional<Window> manager_active() const = 0;
        // The modal box that is up; 0 for none.
        virtual Window modal_box() const = 0;
        // Whether the server reports maps (false off X11).
        virtual bool maps_reported() const = 0;
        // Whether the manager still marks the window as one it manages.
        virtual bool manager_holds(Window w) const = 0;

        // Raises the window and asks the manager to activate it, with the
        // time of the newest input.
        virtual void ask_for_activation(Window w) = 0;
        // Asks for an order mark on the window: a note that comes after
        // every event the server sent before the request.
        virtual void ask_for_order_mark(Window w) = 0;
        // Moves the keyboard to the window, as a client that holds it may.
        virtual void give_keyboard(Window w) = 0;
        // Unmaps the window and tells the manager it is withdrawn.
        virtual void withdraw(Window w) = 0;
        // Once the toolkit has handled the events read so far.
        virtual void after_events(std::function<void()> then) = 0;
        // Checks that the toolkit agrees with the server on which window
        // of ours has the keyboard.
        virtual void check_the_toolkits_focus() = 0;
        // The bounds of the waits for an activation and for the manager's
        // withdrawal or map: their ends come back as
        // activation_bound_passed() and manager_bound_passed().
        virtual void start_activation_bound() = 0;
        virtual void stop_activation_bound() = 0;
        virtual void start_manager_bound() = 0;
        virtual void stop_manager_bound() = 0;

    protected:
        ~World() = default;
    };

    // What one X event says to the rules.
    struct Note {
        enum class Kind {
            Key,
            ButtonPress,
            ButtonRelease,
            Dismissal,  // a manager's close request
            FocusOffer, // a manager's offer of the keyboard, or a request to activate
            FocusIn,
            ActiveWindow, // the manager names another window active
            OrderMark,
            Mapped,
            ManagerState // the manager's mark on the window (WM_STATE) changed
        } kind;
        Time time = 0;
        Window window = 0;
    };
    enum class Verdict { Pass, Drop };

    // Where an activation stands.
    enum class Activation {
        None,
        Expected,   // shown; the request goes with the show
        Asked,      // the manager asked
        AskedAgain, // the bound passed and the manager was asked once more
    };
    // What has come back from the server since the activation was asked for.
    enum class SinceTheRequest {
        Nothing,       // events sent before the request may still come
        OrderMark,     // every event now read was sent after the request
        KeyboardMoved, // and since then the keyboard moved to a window of ours
    };

    explicit KeyboardRules(World& world);
    KeyboardRules(const KeyboardRules&) = delete;
    KeyboardRules& operator=(const KeyboardRules&) = delete;

    // Inputs.
    Verdict note(const Note& note);
    // A step asked of the screen for `window`, carried out in order.
    void ask(ScreenOrder::Kind kind, Window window, std::function<void()> step);
    void expect_activation(Window window);
    void activate(Window window);
    void box_closing(Window parent);
    void activation_bound_passed();
    void manager_bound_passed();
    // Carries out every waiting step now, in order.
    void hurry();
    // The window a key that reached `window` is meant for: itself (0) or
    // the window being activated.
    Window key_meant_for(Window window) const;

    Activation activation() const { return activation_; }
    SinceTheRequest since_the_request() const { return since_; }
    bool steps_waiting() const { return !order_.idle(); }

private:
    bool keyboard_must_move_first(Window window);
    bool we_hold_the_keyboard() const;
    bool made_under_a_closed_box(Time time) const;
    void note_input_time(Time time);
    void keep_the_box_in_front(Window focused);
    void finish_if_settled(Window on = 0);
    void ask_for_the_activation();
    void forget_activation();
    void finish_waiting();

    World& world_;
    ScreenOrder order_;
    Activation activation_ = Activation::None;
    Window activating_ = 0;
    SinceTheRequest since_ = SinceTheRequest::Nothing;
    Time last_input_time_ = 0; // of the operator's last key, button or close request
    Time box_closed_at_ = 0;   // the time of the input that closed the last box
};

} // namespace tarn::qt
