#include "keyboard_handoff.hpp"

#include "x11.hpp"

#include <QApplication>

namespace tarn::qt {

namespace {

// How long a hide waits for a manager that does not act on an activation.
constexpr int kActivationBoundMs = 500;

// X's "current time" (CurrentTime).
constexpr std::uint32_t kNow = 0;

} // namespace

KeyboardHandOff::KeyboardHandOff()
{
    QApplication::instance()->installNativeEventFilter(this);
    bound_.setSingleShot(true);
    bound_.setInterval(kActivationBoundMs);
    QObject::connect(&bound_, &QTimer::timeout, [this] { finish_waiting(); });
}

KeyboardHandOff::~KeyboardHandOff()
{
    finish_waiting();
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

void KeyboardHandOff::activate(QWidget& window)
{
    window.raise();
    window.activateWindow();
    const bool has_it = x_input_focus() == static_cast<unsigned long>(window.winId());
    activating_ = has_it ? nullptr : &window;
}

void KeyboardHandOff::take_off_screen(QWidget& window, std::function<void()> take_off)
{
    const bool holds_it = x_input_focus() == static_cast<unsigned long>(window.winId());
    if (!activating_ || activating_ == &window || !holds_it) {
        take_off();
        return;
    }
    waiting_.push_back(std::move(take_off));
    if (!bound_.isActive())
        bound_.start();
}

void KeyboardHandOff::finish_waiting()
{
    bound_.stop();
    activating_ = nullptr;
    std::vector<std::function<void()>> now;
    now.swap(waiting_);
    for (const auto& take_off : now)
        take_off();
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

void KeyboardHandOff::box_closing(QWidget* parent)
{
    if (!parent || !parent->isVisible() || !is_viewable(*parent) || !we_hold_the_keyboard() ||
        x_input_focus() == static_cast<unsigned long>(parent->winId()))
        return;
    set_input_focus(*parent, last_input_time_);
}

bool KeyboardHandOff::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    const std::optional<XEventNote> note = note_of(event_type, message);
    if (!note)
        return false;
    switch (note->kind) {
    case XEventNote::Kind::Input: last_input_time_ = note->time; break;
    case XEventNote::Kind::FocusIn:
        keep_the_box_in_front(note->window);
        if (activating_ && static_cast<unsigned long>(activating_->winId()) == note->window) {
            if (waiting_.empty())
                activating_ = nullptr;
            else
                // After the toolkit has seen the focus event too.
                QTimer::singleShot(0, [this] { finish_waiting(); });
        }
        break;
    }
    return false;
}

} // namespace tarn::qt
