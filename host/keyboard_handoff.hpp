#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace tarn::qt {

// How the keyboard moves between the program's own windows.
//
// A window manager moves the keyboard some time after it is asked to, and
// meanwhile keys go to whichever window had it, or nowhere. Where the
// program already holds the keyboard, it passes it on itself, at once and
// in the order of its own requests, as ICCCM allows a client that holds the
// focus: from a message box to its parent as the box closes, and to a
// window of ours that a reaction activates. Each such request carries the X
// time of the operator's input that caused it, so a later choice of the
// operator or the manager always wins.
class KeyboardHandOff final : public QAbstractNativeEventFilter {
public:
    KeyboardHandOff();
    ~KeyboardHandOff() override;
    KeyboardHandOff(const KeyboardHandOff&) = delete;
    KeyboardHandOff& operator=(const KeyboardHandOff&) = delete;

    // Raises the window and makes it the active one. One that is not on the
    // screen yet takes the keyboard as soon as the server maps it.
    void activate(QWidget& window);

    // A message box is about to close: the keyboard goes back to `parent`
    // before the box is gone, so no key typed after the dismissal is lost.
    void box_closing(QWidget* parent);

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

private:
    bool we_hold_the_keyboard() const;
    void take_keyboard(QWidget& window);

    std::uint32_t last_input_time_ = 0; // XCB_CURRENT_TIME until an input came
    QPointer<QWidget> waiting_for_map_;
};

} // namespace tarn::qt
