#pragma once

#include "window_host.hpp"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarn {

// A host that draws nothing: it keeps what a real window would hold (texts,
// check marks, focus, visibility), records every call in order, and lets a
// test act as the operator.
class RecordingHost final : public WindowHost {
public:
    enum class CallKind {
        Realise,
        Show,
        Hide,
        RaiseAndActivate,
        Destroy,
        SetFocus,
        SelectAll,
        Text,
        ClearText,
        MessageBox,
        RunEventLoop,
        Quit
    };

    struct Call {
        CallKind kind;
        FormId form = FormId::frmLogin;
        ControlIndex control = kNoControl;
        std::string text{}; // message-box text
        std::string title{};
        friend bool operator==(const Call&, const Call&) = default;
    };

    struct Window {
        FormId form;
        const FormDescription* description;
        bool visible = false;
        ControlIndex focus = kNoControl;
        bool selected_all = false;
        std::map<ControlIndex, std::string> texts{};
        std::map<ControlIndex, bool> checks{};
    };

    // WindowHost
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

    // The operator. Each returns false, doing nothing, when the form has no
    // visible window or no such control (an event no one could cause).
    bool click(FormId form, std::string_view control, int index = kNoIndex);
    bool click(FormId form, ControlIndex control);
    bool close(FormId form);
    bool type(FormId form, std::string_view field, std::string text, int index = kNoIndex);
    bool tick(FormId form, std::string_view box, bool checked, int index = kNoIndex);
    bool focus(FormId form, std::string_view control, int index = kNoIndex);

    // Inspection.
    const Window* window(FormId form) const; // null when the form has no window
    std::string text_of(FormId form, std::string_view field, int index = kNoIndex) const;
    bool checked(FormId form, std::string_view box, int index = kNoIndex) const;
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> calls_of(CallKind kind) const;
    void clear_calls() { calls_.clear(); }
    std::size_t window_count() const { return windows_.size(); }
    bool quit_called() const { return quit_; }
    FormId active() const { return active_; }
    // Runs inside the next message boxes, while they are up (a test can try
    // to act on other windows there).
    std::function<void()> while_message_box;

private:
    Window* find(WindowHandle h);
    Window* visible_window(FormId form);
    Call& record(CallKind kind, const Window* w, ControlIndex control = kNoControl);

    HostEvents* sink_ = nullptr;
    std::map<WindowHandle, Window> windows_;
    std::vector<Call> calls_;
    std::uint32_t next_handle_ = 1;
    bool quit_ = false;
    bool modal_ = false;
    FormId active_ = FormId::frmLogin;
};

const char* to_string(RecordingHost::CallKind kind);

} // namespace tarn
