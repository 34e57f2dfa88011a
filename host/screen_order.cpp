#include "screen_order.hpp"

#include <utility>

namespace tarn::qt {

void ScreenOrder::ask(Kind kind, Window window, std::function<void()> carry_out)
{
    waiting_.push_back({kind, window, std::move(carry_out)});
    go_on();
}

void ScreenOrder::carry_out(const Step& step, bool may_wait)
{
    step.carry_out();
    if (may_wait && step.kind == Kind::Show && hooks_.map_to_come(step.window)) {
        state_ = State::AwaitingMap;
        awaited_ = step.window;
        hooks_.start_bound();
    }
}

// A step for the window whose map is awaited that comes straight after its
// show (its activation, its focus) is part of the show, and goes with it:
// the toolkit puts an activation off until the map itself. Asked for only
// after the map, it reached a manager that had given the window the
// keyboard on the map already, after the operator had clicked another
// window: the window took the keyboard back (openbox).
bool ScreenOrder::part_of_the_awaited_show(const Step& step) const
{
    return state_ == State::AwaitingMap && step.kind == Kind::Other && step.window == awaited_;
}

void ScreenOrder::go_on()
{
    if (going_on_)
        return;
    going_on_ = true;
    while (!waiting_.empty()) {
        const Step& next = waiting_.front();
        if (state_ == State::Flowing && next.kind == Kind::TakeOff && hooks_.keyboard_must_move_first(next.window))
            state_ = State::AwaitingKeyboard;
        if (state_ == State::Flowing && next.kind == Kind::Show && hooks_.withdrawal_to_come(next.window)) {
            state_ = State::AwaitingWithdrawal;
            awaited_ = next.window;
            hooks_.start_bound();
        }
        if (state_ != State::Flowing && !part_of_the_awaited_show(next))
            break;
        Step step = std::move(waiting_.front());
        waiting_.pop_front();
        carry_out(step, true);
    }
    going_on_ = false;
}

void ScreenOrder::let_go(Window window)
{
    if (state_ != State::AwaitingWithdrawal || window != awaited_ || hooks_.withdrawal_to_come(window))
        return;
    hooks_.stop_bound();
    go_on_with_the_head();
}

void ScreenOrder::mapped(Window window)
{
    if (state_ != State::AwaitingMap || window != awaited_)
        return;
    hooks_.stop_bound();
    state_ = State::Flowing;
    go_on();
}

void ScreenOrder::bound_passed()
{
    if (state_ == State::AwaitingWithdrawal) {
        go_on_with_the_head();
        return;
    }
    if (state_ != State::AwaitingMap)
        return;
    state_ = State::Flowing;
    go_on();
}

// The take-off that waited goes now, whether the keyboard reached the
// activated window or the wait was given up.
void ScreenOrder::keyboard_moved()
{
    if (state_ == State::AwaitingKeyboard)
        go_on_with_the_head();
}

// The step that waited goes now, without being judged again, and then the
// rest.
void ScreenOrder::go_on_with_the_head()
{
    state_ = State::Flowing;
    Step step = std::move(waiting_.front());
    waiting_.pop_front();
    const bool outer = going_on_;
    going_on_ = true;
    carry_out(step, true);
    going_on_ = outer;
    go_on();
}

void ScreenOrder::hurry()
{
    if (state_ == State::AwaitingMap || state_ == State::AwaitingWithdrawal)
        hooks_.stop_bound();
    state_ = State::Flowing;
    const bool outer = going_on_;
    going_on_ = true;
    while (!waiting_.empty()) {
        Step step = std::move(waiting_.front());
        waiting_.pop_front();
        carry_out(step, false);
    }
    going_on_ = outer;
}

} // namespace tarn::qt
