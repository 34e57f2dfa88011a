#pragma once

#include "keyboard_rules.hpp"

#include <QAbstractNativeEventFilter>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tarn::qt {

// The toolkit's and the X server's side of the keyboard rules
// (KeyboardRules, which says what they are and why): turns the toolkit's X
// events into notes, in one native event filter, answers what the rules
// ask of the world, and carries out what they decide.
class KeyboardHandOff final : public QObject, public QAbstractNativeEventFilter, private KeyboardRules::World {
public:
    KeyboardHandOff();
    ~KeyboardHandOff() override;
    KeyboardHandOff(const KeyboardHandOff&) = delete;
    KeyboardHandOff& operator=(const KeyboardHandOff&) = delete;

    // Carries out a step asked of the screen for `window`, in the order
    // asked (see ScreenOrder).
    void in_order(ScreenOrder::Kind kind, const QWidget& window, std::function<void()> step);
    // Whether a step asked for is still waiting for the manager.
    bool holding_steps() const { return rules_.steps_waiting(); }
    // Carries out every waiting step now, in order.
    void hurry() { rules_.hurry(); }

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
    // Shows every X event the filter reads to `reader` first (placement),
    // which takes none away.
    void share_events_with(std::function<void(const QByteArray&, void*)> reader) { reader_ = std::move(reader); }

    bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;
    bool eventFilter(QObject* to, QEvent* event) override;

private:
    using Window = KeyboardRules::Window;

    // KeyboardRules::World
    bool ours(Window w) const override;
    bool shown(Window w) const override;
    bool viewable(Window w) const override;
    Window input_focus() const override;
    std::optional<Window> manager_active() const override;
    Window modal_box() const override;
    bool maps_reported() const override;
    bool manager_holds(Window w) const override;
    void ask_for_activation(Window w) override;
    void ask_for_order_mark(Window w) override;
    void give_keyboard(Window w) override;
    void withdraw(Window w) override;
    void after_events(std::function<void()> then) override;
    void check_the_toolkits_focus() override;
    void start_activation_bound() override { bound_.start(); }
    void stop_activation_bound() override { bound_.stop(); }
    void start_manager_bound() override { manager_bound_.start(); }
    void stop_manager_bound() override { manager_bound_.stop(); }

    QTimer bound_;
    QTimer manager_bound_;
    KeyboardRules rules_;
    std::function<void()> focus_in_;
    std::function<void(const QByteArray&, void*)> reader_;
};

} // namespace tarn::qt
