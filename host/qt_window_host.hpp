#pragma once

#include "runtime/window_host.hpp"

#include <QPointer>

#include <map>
#include <memory>

class QWidget;

namespace tarn::qt {

class FormWindow;
class KeyboardHandOff;
class MaskStyles;
class PlacedWindows;

// The window host on Qt Widgets: the only code that touches widgets. Needs a
// QApplication.
class QtWindowHost final : public WindowHost {
public:
    QtWindowHost();
    ~QtWindowHost() override;

    void set_event_sink(HostEvents* sink) override { sink_ = sink; }
    WindowHandle realise(FormId form, const FormDescription& description) override;
    void show(WindowHandle window) override;
    void hide(WindowHandle window) override;
    void raise_and_activate(WindowHandle window) override;
    void destroy(WindowHandle window) override;
    void set_focus(WindowHandle window, ControlIndex control) override;
    void select_all(WindowHandle window, ControlIndex text_field) override;
    std::string text(WindowHandle window, ControlIndex text_field) override;
    void clear_text(WindowHandle window, ControlIndex text_field) override;
    void message_box(std::string_view text, std::string_view title) override;
    void run_event_loop() override;
    void quit() override;

    // For tests and tools: the widgets behind a handle.
    FormWindow* window(WindowHandle window) const;
    QWidget* control(WindowHandle window, ControlIndex control) const;
    // Whether steps asked for are still waiting to reach the screen.
    bool steps_waiting() const;

private:
    void take_back_the_keyboard();

    HostEvents* sink_ = nullptr;
    std::map<WindowHandle, FormWindow*> windows_;
    std::unique_ptr<MaskStyles> mask_styles_;
    std::unique_ptr<KeyboardHandOff> keyboard_;
    std::unique_ptr<PlacedWindows> placed_;
    // The window whose click is being handled: a message box of its
    // reaction belongs to it.
    QPointer<QWidget> reacting_;
    std::uint32_t next_handle_ = 1;
    bool loop_running_ = false;
};

} // namespace tarn::qt
