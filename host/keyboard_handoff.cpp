#include "keyboard_handoff.hpp"

#include "x11.hpp"

#include <QApplication>

#include <memory>

namespace tarn::qt {

namespace {

// How long a hide waits for a manager that does not act on an activation.
constexpr int kActivationBoundMs = 1000;
// How long steps wait for a manager that does not map a window, or does
// not let go of one withdrawn.
constexpr int kManagerBoundMs = 1000;

// X's "current time" (CurrentTime).
constexpr std::uint32_t kNow = 0;

using Window = KeyboardRules::Window;

Window id_of(const QWidget& w) { return static_cast<Window>(w.winId()); }

// A top-level window of ours.
QWidget* window_of_ours(Window w)
{
    QWidget* widget = w == 0 ? nullptr : QWidget::find(static_cast<WId>(w));
    return widget && widget->isWindow() ? widget : nullptr;
}

std::optional<KeyboardRules::Note> rules_note(const XEventNote& x)
{
    using Kind = KeyboardRules::Note::Kind;
    const auto note = [&x](Kind kind) { return KeyboardRules::Note{.kind = kind, .time = x.time, .window = x.window}; };
    switch (x.kind) {
    case XEventNote::Kind::Key: return note(Kind::Key);
    case XEventNote::Kind::ButtonPress: return note(Kind::ButtonPress);
    case XEventNote::Kind::ButtonRelease: return note(Kind::ButtonRelease);
    case XEventNote::Kind::Dismissal: return note(Kind::Dismissal);
    case XEventNote::Kind::FocusOffer: return note(Kind::FocusOffer);
    case XEventNote::Kind::FocusIn: return note(Kind::FocusIn);
    case XEventNote::Kind::ActiveWindow: return note(Kind::ActiveWindow);
    case XEventNote::Kind::OrderMark: return note(Kind::OrderMark);
    case XEventNote::Kind::Mapped: return note(Kind::Mapped);
    case XEventNote::Kind::ManagerState: return note(Kind::ManagerState);
    }
    return std::nullopt;
}

} // namespace

KeyboardHandOff::KeyboardHandOff() : rules_(*this)
{
    QApplication::instance()->installNativeEventFilter(this);
    QApplication::instance()->installEventFilter(this);
    bound_.setSingleShot(true);
    bound_.setInterval(kActivationBoundMs);
    QObject::connect(&bound_, &QTimer::timeout, [this] { rules_.activation_bound_passed(); });
    manager_bound_.setSingleShot(true);
    manager_bound_.setInterval(kManagerBoundMs);
    QObject::connect(&manager_bound_, &QTimer::timeout, [this] { rules_.manager_bound_passed(); });
}

KeyboardHandOff::~KeyboardHandOff()
{
    rules_.hurry();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void KeyboardHandOff::in_order(ScreenOrder::Kind kind, const QWidget& window, std::function<void()> step)
{
    rules_.ask(kind, id_of(window), std::move(step));
}

void KeyboardHandOff::expect_activation(QWidget& window) { rules_.expect_activation(id_of(window)); }

void KeyboardHandOff::activate(QWidget& window) { rules_.activate(id_of(window)); }

void KeyboardHandOff::box_closing(QWidget* parent) { rules_.box_closing(parent ? id_of(*parent) : 0); }

bool KeyboardHandOff::ours(Window w) const { return window_of_ours(w) != nullptr; }

bool KeyboardHandOff::shown(Window w) const
{
    const QWidget* window = window_of_ours(w);
    return window && window->isVisible();
}

bool KeyboardHandOff::viewable(Window w) const
{
    QWidget* window = window_of_ours(w);
    return window && is_viewable(*window);
}

Window KeyboardHandOff::input_focus() const { return x_input_focus().value_or(0); }

std::optional<Window> KeyboardHandOff::manager_active() const { return manager_active_window(); }

Window KeyboardHandOff::modal_box() const
{
    const QWidget* box = QApplication::activeModalWidget();
    return box ? id_of(*box) : 0;
}

bool KeyboardHandOff::maps_reported() const { return on_x11(); }

bool KeyboardHandOff::manager_holds(Window w) const
{
    QWidget* window = window_of_ours(w);
    return window && manager_still_holds(*window);
}

// The toolkit sends the request with the time of the newest input, and puts
// it off until the map for a window not mapped yet.
void KeyboardHandOff::ask_for_activation(Window w)
{
    if (QWidget* window = window_of_ours(w)) {
        window->raise();
        window->activateWindow();
    }
}

void KeyboardHandOff::ask_for_order_mark(Window w)
{
    if (QWidget* window = window_of_ours(w))
        mark_event_order(*window);
}

void KeyboardHandOff::give_keyboard(Window w)
{
    if (QWidget* window = window_of_ours(w))
        set_input_focus(*window, kNow);
}

void KeyboardHandOff::withdraw(Window w)
{
    if (QWidget* window = window_of_ours(w))
        qt::withdraw(*window);
}

void KeyboardHandOff::after_events(std::function<void()> then) { QTimer::singleShot(0, this, std::move(then)); }

void KeyboardHandOff::check_the_toolkits_focus()
{
    if (focus_in_)
        focus_in_();
}

bool KeyboardHandOff::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    if (reader_)
        reader_(event_type, message);
    const std::optional<XEventNote> x = note_of(event_type, message);
    if (!x)
        return false;
    const std::optional<KeyboardRules::Note> note = rules_note(*x);
    return note && rules_.note(*note) == KeyboardRules::Verdict::Drop;
}

bool KeyboardHandOff::eventFilter(QObject* to, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(to);
    if (!widget)
        return false;
    QWidget* meant_for = window_of_ours(rules_.key_meant_for(id_of(*widget->window())));
    if (!meant_for)
        return false;
    QWidget* target = meant_for->focusWidget() ? meant_for->focusWidget() : meant_for;
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(target, copy.get());
    return true;
}

} // namespace tarn::qt
