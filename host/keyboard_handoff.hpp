#pragma once

#include "screen_order.hpp"
#include "x11.hpp"

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tarn::qt {

// How the keyboard moves between the program's own windows.
//
// A window manager moves the keyboard some time after it is asked to, and
// meanwhile keys go to whichever window had it, or nowhere. These rules
// close those gaps:
// - A message box gives the keyboard back to its parent itself as it
//   closes, as ICCCM allows a client that holds the focus: the program
//   owns both windows. A click on a window behind the box that a manager
//   passes on only after the box has closed is dropped. While the
//   box is up, a window of ours that the manager gives the keyboard to
//   passes it on to the box.
// - When a reaction activates one of our windows and then hides or unloads
//   the window that holds the keyboard, the hide, and every step asked for
//   after it (ScreenOrder), waits until the manager has given the keyboard
//   to the activated window and names it active (or a short bound has
//   passed, twice: a manager that refused the request because the operator
//   typed on meanwhile is asked once more). A manager that sees the focused
//   window go first hands the keyboard to a window of its own choosing, and
//   the activation loses.
// - Until the activated window has the keyboard (or the bound has passed,
//   or the operator clicks, or another window of ours is given it), keys
//   that reach another window of ours go to the activated one: they were
//   typed after the input that showed it, for it.
// - A focus event or activation request read for a hidden window is
//   dropped: the toolkit would make the hidden window active and move its
//   focus on to the next control.
// - A window the program has hidden stays off the screen, whoever maps it:
//   when a top-level window of ours is mapped while the toolkit has it
//   hidden, it is withdrawn once more. A hide that reached the server after
//   the manager had framed the window's show but before it had mapped it
//   had nothing to unmap, and mutter in a Wayland session (which maps in
//   its next frame) then let go of the window still mapped and took it up
//   again, on the screen while the program counted it hidden. Any other
//   client may map our windows too.
class KeyboardHandOff final : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHandOff();
    ~KeyboardHandOff() override;
    KeyboardHandOff(const KeyboardHandOff&) = delete;
    KeyboardHandOff& operator=(const KeyboardHandOff&) = delete;

    // Carries out a step asked of the screen for `window`, in the order
    // asked (see ScreenOrder).
    void in_order(ScreenOrder::Kind kind, const QWidget& window, std::function<void()> step);
    // Whether a step asked for is still waiting for the manager.
    bool holding_steps() const { return !order_.idle(); }
    // Carries out every waiting step now, in order.
    void hurry() { order_.hurry(); }

    // `window` is going on the screen to be activated: from now on keys
    // typed into another window of ours are meant for it.
    void expect_activation(QWidget& window);
    // Raises the window and asks the manager to make it the active one.
    void activate(QWidget& window);

    // A message box is about to close: the keyboard goes back to `parent`
    // before the box is gone, so no key typed after the dismissal is lost.
    void box_closing(QWidget* parent);

    // Called, once the toolkit has handled it too, after each focus event
    // that gives a window of ours the keyboard.
    void on_focus_in(std::function<void()> check) { focus_in_ = std::move(check); }

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
    bool eventFilter(QObject* to, QEvent* event) override;

private:
    static bool offers_a_hidden_window_the_keyboard(const XEventNote& note);
    bool we_hold_the_keyboard() const;
    bool made_under_a_closed_box(std::uint32_t time) const;
    void note_input_time(std::uint32_t time);
    void keep_the_box_in_front(unsigned long focused);
    void finish_if_settled(const QWidget* on = nullptr);
    bool keyboard_must_move_first(ScreenOrder::Window window);
    void activation_overdue();
    void ask_for_order_mark();
    void forget_activation();
    void finish_waiting();

    std::uint32_t last_input_time_ = 0; // of the operator's last key, button or close request
    std::uint32_t box_closed_at_ = 0;   // the time of the input that closed the last box
    QPointer<QWidget> activating_;
    bool asked_again_ = false; // the overdue activation has been asked for once more
    // Events from after the activation request have begun to arrive (its
    // order mark has), and since then the keyboard has moved to a window
    // of ours: a focus event from before the request says nothing of the
    // manager's or the operator's answer to it.
    bool past_the_request_ = false;
    bool moved_since_the_request_ = false;
    QTimer bound_;
    QTimer map_bound_;
    ScreenOrder order_;
    std::function<void()> focus_in_;
};

} // namespace tarn::qt
