#include "keyboard_handoff.hpp"

#include "x11.hpp"

#include <QCoreApplication>

namespace tarn::qt {

KeyboardHandOff::KeyboardHandOff() { QCoreApplication::instance()->installNativeEventFilter(this); }

KeyboardHandOff::~KeyboardHandOff()
{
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

void KeyboardHandOff::take_keyboard(QWidget& window)
{
    if (x_input_focus() == static_cast<unsigned long>(window.winId()) || !we_hold_the_keyboard())
        return;
    set_input_focus(window, last_input_time_);
}

void KeyboardHandOff::activate(QWidget& window)
{
    window.raise();
    if (is_viewable(window)) {
        waiting_for_map_ = nullptr;
        take_keyboard(window);
    } else {
        waiting_for_map_ = &window;
    }
    // The manager is told too, so that its own idea of the active window,
    // its stacking and its focus order agree with ours.
    window.activateWindow();
}

void KeyboardHandOff::box_closing(QWidget* parent)
{
    if (parent && parent->isVisible() && is_viewable(*parent))
        take_keyboard(*parent);
}

bool KeyboardHandOff::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    const std::optional<XEventNote> note = note_of(event_type, message);
    if (!note)
        return false;
    switch (note->kind) {
    case XEventNote::Kind::Input: last_input_time_ = note->time; break;
    case XEventNote::Kind::Shown:
        // Mapped is not enough: the manager may map its frame round the
        // window only later, and a window is given the keyboard only once
        // it can be seen.
        if (waiting_for_map_ && static_cast<unsigned long>(waiting_for_map_->winId()) == note->window &&
            is_viewable(*waiting_for_map_)) {
            QWidget* window = waiting_for_map_;
            waiting_for_map_ = nullptr;
            take_keyboard(*window);
        }
        break;
    }
    return false;
}

} // namespace tarn::qt
