#include "keyboard_handoff.hpp"

#include "x11.hpp"

#include <QApplication>

#include <memory>

namespace tarn::qt {

namespace {

// How long a hide waits for a manager that does not act on an activation.
constexpr int kActivationBoundMs = 1000;
// How long the steps after a show wait for a manager that does not map.
constexpr int kMapBoundMs = 1000;

// X's "current time" (CurrentTime).
constexpr std::uint32_t kNow = 0;

} // namespace

KeyboardHandOff::KeyboardHandOff()
    : order_({
          .keyboard_must_move_first = [this](ScreenOrder::Window w) { return keyboard_must_move_first(w); },
          .map_to_come =
              [](ScreenOrder::Window w) {
                  const QWidget* window = QWidget::find(static_cast<WId>(w));
                  return on_x11() && window && window->isVisible();
              },
          .start_map_bound = [this] { map_bound_.start(); },
          .stop_map_bound = [this] { map_bound_.stop(); },
      })
{
    QApplication::instance()->installNativeEventFilter(this);
    QApplication::instance()->installEventFilter(this);
    bound_.setSingleShot(true);
    bound_.setInterval(kActivationBoundMs);
    QObject::connect(&bound_, &QTimer::timeout, [this] { activation_overdue(); });
    map_bound_.setSingleShot(true);
    map_bound_.setInterval(kMapBoundMs);
    QObject::connect(&map_bound_, &QTimer::timeout, [this] { order_.map_bound_passed(); });
}

KeyboardHandOff::~KeyboardHandOff()
{
    finish_waiting();
    order_.hurry();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Only a client that holds the keyboard may pass it on; otherwise the
// window manager is asked, as the toolkit does.
bool KeyboardHandOff::we_hold_the_keyboard() const
{
    const std::optional<unsigned long> focus = x_input_focus();
    return focus && QWidget::find(static_cast<WId>(*focus)) != nullptr;
}

void KeyboardHandOff::in_order(ScreenOrder::Kind kind, const QWidget& window, std::function<void()> step)
{
    order_.ask(kind, static_cast<ScreenOrder::Window>(window.winId()), std::move(step));
}

// Keys typed from the show on were typed after the input that showed the
// window; the request to activate it goes once the window is mapped.
void KeyboardHandOff::expect_activation(QWidget& window)
{
    forget_activation();
    activating_ = &window;
}

void KeyboardHandOff::activate(QWidget& window)
{
    window.raise();
    window.activateWindow();
    activating_ = &window;
    asked_again_ = false;
    ask_for_order_mark();
    bound_.start();
    finish_if_settled(&window);
}

// A manager that refuses focus to a request older than the operator's last
// input (mutter does) refuses the activation when the operator types before
// it has got round to it, as on a loaded machine: the keyboard then stays on
// the clicked window, which is about to go. While it does, the request is
// made once more; it carries the time of the newest input. Then the hide
// goes ahead whatever the manager did.
void KeyboardHandOff::activation_overdue()
{
    const std::optional<unsigned long> focus = x_input_focus();
    if (activating_ && !asked_again_ && focus && QWidget::find(static_cast<WId>(*focus)) &&
        *focus != static_cast<unsigned long>(activating_->winId())) {
        asked_again_ = true;
        activating_->raise();
        activating_->activateWindow();
        ask_for_order_mark();
        bound_.start();
        return;
    }
    finish_waiting();
}

void KeyboardHandOff::ask_for_order_mark()
{
    past_the_request_ = false;
    moved_since_the_request_ = false;
    mark_event_order(*activating_);
}

// The wait is over once the keyboard is on `on` (when null: on the
// activated window, or on another of ours it moved to after the request)
// and the manager names that window active too, when it keeps that name at
// all. The X focus alone is not enough: a manager that has moved it but not
// yet taken note of its own move still counts the window being hidden as
// the focused one, and hands the keyboard to a window of its own choosing
// when that goes.
void KeyboardHandOff::finish_if_settled(const QWidget* on)
{
    if (!activating_)
        return;
    if (!activating_->isVisible()) {
        finish_waiting();
        return;
    }
    const std::optional<unsigned long> focus = x_input_focus();
    if (!focus || !QWidget::find(static_cast<WId>(*focus)))
        return;
    if (on ? *focus != static_cast<unsigned long>(on->winId())
           : *focus != static_cast<unsigned long>(activating_->winId()) && !moved_since_the_request_)
        return;
    if (const std::optional<unsigned long> active = manager_active_window(); active && *active != *focus)
        return;
    finish_waiting();
}

// The server is asked only while an activation is in flight: every other
// hide goes at once, without a round trip. An activated window that has
// gone itself is waited for no longer.
bool KeyboardHandOff::keyboard_must_move_first(ScreenOrder::Window window)
{
    if (activating_ && !activating_->isVisible())
        forget_activation();
    return activating_ && static_cast<ScreenOrder::Window>(activating_->winId()) != window &&
           x_input_focus() == static_cast<unsigned long>(window);
}

void KeyboardHandOff::forget_activation()
{
    bound_.stop();
    activating_ = nullptr;
    asked_again_ = false;
    past_the_request_ = false;
    moved_since_the_request_ = false;
}

void KeyboardHandOff::finish_waiting()
{
    forget_activation();
    order_.keyboard_moved();
}

// While a message box is up no other window of ours takes input, yet some
// managers (kwin) hand the keyboard to the window behind it when that is
// clicked, and refuse the toolkit's request to activate the box again: the
// operator's Enter would then reach no one. The program holds the keyboard
// at that moment, so it gives it to the box itself.
void KeyboardHandOff::keep_the_box_in_front(unsigned long focused)
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box || !box->isVisible() || static_cast<unsigned long>(box->winId()) == focused ||
        !QWidget::find(static_cast<WId>(focused)) || !is_viewable(*box))
        return;
    // The focus event carries no time, and the manager's change came after
    // the operator's last input, so that time would be refused: the change
    // is answered as it stands.
    set_input_focus(*box, kNow);
}

// A click made on a window behind the box while it was up, which a manager
// held (to focus that window) and passes on only after the box has closed:
// it was made while no other window took input, so it is dropped, as the
// box would have dropped it.
// Events can come out of their order of time: a click a manager held comes
// after keys pressed later (and the input extension may deliver one input
// twice), so the time only moves forward.
void KeyboardHandOff::note_input_time(std::uint32_t time)
{
    if (last_input_time_ == 0 || static_cast<std::int32_t>(time - last_input_time_) > 0)
        last_input_time_ = time;
}

bool KeyboardHandOff::made_under_a_closed_box(std::uint32_t time) const
{
    return box_closed_at_ != 0 && time != 0 && static_cast<std::int32_t>(time - box_closed_at_) < 0;
}

void KeyboardHandOff::box_closing(QWidget* parent)
{
    box_closed_at_ = last_input_time_;
    if (!parent || !parent->isVisible() || !is_viewable(*parent) || !we_hold_the_keyboard() ||
        x_input_focus() == static_cast<unsigned long>(parent->winId()))
        return;
    // We hold the keyboard at this instant, so the change cannot undo a
    // later choice of the operator's. The time of the dismissing input is
    // not used: a manager answering an earlier click may have given the box
    // the keyboard with a later time of its own, and the server would then
    // refuse the request.
    set_input_focus(*parent, kNow);
}

// A focus event, a manager's offer of the keyboard or a request to activate
// a window read after the window was hidden is old news: the server takes
// the keyboard off a window as it goes, and a manager may still act on an
// activation asked for before the hide (the request itself comes back to
// us too). The toolkit would make the hidden window its active one, find
// the focused field not showing and move the focus on to the next control,
// so the field would not have it when the window came back.
bool KeyboardHandOff::offers_a_hidden_window_the_keyboard(const XEventNote& note)
{
    if (note.kind != XEventNote::Kind::FocusIn && note.kind != XEventNote::Kind::FocusOffer)
        return false;
    const QWidget* to = QWidget::find(static_cast<WId>(note.window));
    return to && to->isWindow() && !to->isVisible();
}

bool KeyboardHandOff::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    const std::optional<XEventNote> note = note_of(event_type, message);
    if (!note)
        return false;
    if (offers_a_hidden_window_the_keyboard(*note))
        return true;
    switch (note->kind) {
    case XEventNote::Kind::Key:
    case XEventNote::Kind::Dismissal: note_input_time(note->time); break;
    case XEventNote::Kind::ButtonPress:
    case XEventNote::Kind::ButtonRelease:
        if (made_under_a_closed_box(note->time))
            return true;
        note_input_time(note->time);
        // The operator points at a window of their own choosing.
        if (note->kind == XEventNote::Kind::ButtonPress && activating_) {
            activating_ = nullptr;
            QTimer::singleShot(0, this, [this] { finish_waiting(); });
        }
        break;
    case XEventNote::Kind::FocusOffer: break;
    case XEventNote::Kind::Mapped:
        if (QWidget* w = QWidget::find(static_cast<WId>(note->window)); w && w->isWindow() && !w->isVisible()) {
            // The toolkit is not told of the map: it would act on an
            // activation it had put off until then.
            withdraw(*w);
            return true;
        }
        // Once the toolkit has handled the map too.
        QTimer::singleShot(0, this, [this, w = note->window] { order_.mapped(w); });
        break;
    case XEventNote::Kind::FocusIn:
        keep_the_box_in_front(note->window);
        if (focus_in_ && QWidget::find(static_cast<WId>(note->window)))
            QTimer::singleShot(0, this, [this] {
                if (focus_in_)
                    focus_in_();
            });
        // The activated window has the keyboard, or the manager or the
        // operator chose another of ours: either way the wait ends once the
        // manager agrees, and the toolkit has seen the focus event too.
        if (activating_ && QWidget::find(static_cast<WId>(note->window))) {
            moved_since_the_request_ = moved_since_the_request_ || past_the_request_;
            QTimer::singleShot(0, this, [this] { finish_if_settled(); });
        }
        break;
    case XEventNote::Kind::OrderMark:
        if (activating_ && note->window == static_cast<unsigned long>(activating_->winId()))
            past_the_request_ = true;
        break;
    case XEventNote::Kind::ActiveWindow:
        if (activating_)
            QTimer::singleShot(0, this, [this] { finish_if_settled(); });
        break;
    }
    return false;
}

bool KeyboardHandOff::eventFilter(QObject* to, QEvent* event)
{
    if (!activating_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* widget = qobject_cast<QWidget*>(to);
    if (!widget || widget->window() == activating_ || !activating_->isVisible() || QApplication::activeModalWidget())
        return false;
    QWidget* target = activating_->focusWidget() ? activating_->focusWidget() : activating_.data();
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(target, copy.get());
    return true;
}

} // namespace tarn::qt
