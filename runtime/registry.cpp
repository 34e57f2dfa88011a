#include "registry.hpp"

#include <stdexcept>

namespace tarn {

// A built-in step's view of the registry: the host is reached only through
// these few operations, on the step's own form.
class FormRegistry::Steps final : public StepContext {
public:
    Steps(FormRegistry& registry, FormId self) : registry_(registry), self_(self) {}

    FormId self() const override { return self_; }
    std::string text(ControlIndex field) override
    {
        const WindowHandle w = own_window();
        return w == WindowHandle::None ? std::string{} : registry_.host_.text(w, field);
    }
    void clear_text(ControlIndex field) override
    {
        if (const WindowHandle w = own_window(); w != WindowHandle::None)
            registry_.host_.clear_text(w, field);
    }
    void set_focus(ControlIndex control) override
    {
        if (const WindowHandle w = own_window(); w != WindowHandle::None)
            registry_.host_.set_focus(w, control);
    }
    void select_all(ControlIndex field) override
    {
        if (const WindowHandle w = own_window(); w != WindowHandle::None)
            registry_.host_.select_all(w, field);
    }
    void message_box(std::string_view text, std::string_view title) override
    {
        registry_.host_.message_box(text, title);
    }
    PasswordCheck check_password(std::string_view typed) override { return registry_.passwords_.check(typed); }
    void show(FormId form) override { registry_.show(form); }
    void hide(FormId form) override { registry_.hide(form); }

private:
    // None once the form is unloaded (a message box may outlive it).
    WindowHandle own_window() const { return registry_.handle(self_); }

    FormRegistry& registry_;
    FormId self_;
};

FormRegistry::FormRegistry(WindowHost& host, PasswordVerifier& passwords, Config config)
    : host_(host), passwords_(passwords), shutdown_(config.shutdown)
{
    // The application's catalogue is checked when it is built; this catches
    // any other one a test or tool passes, in every build type.
    if (config.forms.size() != kFormCount)
        throw std::invalid_argument("the registry needs one description per form");
    for (std::size_t i = 0; i < kFormCount; ++i) {
        if (config.forms[i] == nullptr || slot(config.forms[i]->Name) != i)
            throw std::invalid_argument("form descriptions out of slot order");
        slots_[i].description = config.forms[i];
    }
    host_.set_event_sink(this);
}

FormRegistry::~FormRegistry()
{
    for (auto& s : slots_) {
        if (s.state != FormState::NotLoaded)
            host_.destroy(s.handle);
    }
    host_.set_event_sink(nullptr);
}

void FormRegistry::run()
{
    show(FormId::frmLogin);
    end_if_done();
    if (!ended_)
        host_.run_event_loop();
}

void FormRegistry::load(Slot& s, FormId form)
{
    s.handle = host_.realise(form, *s.description);
    s.state = FormState::Hidden;
    s.displayed = false;
    ++loaded_;
}

void FormRegistry::show(FormId form)
{
    Slot& s = slots_[slot(form)];
    if (s.state == FormState::NotLoaded)
        load(s, form);
    if (s.state == FormState::Visible) {
        host_.raise_and_activate(s.handle);
        return;
    }
    host_.show(s.handle);
    s.state = FormState::Visible;
    host_.raise_and_activate(s.handle);
    // Later displays find the focus where the operator left it; the host's
    // window keeps that for us.
    if (!s.displayed) {
        s.displayed = true;
        if (const ControlIndex first = first_focusable(*s.description); first != kNoControl)
            host_.set_focus(s.handle, first);
    }
}

void FormRegistry::hide(FormId form)
{
    Slot& s = slots_[slot(form)];
    switch (s.state) {
    case FormState::NotLoaded: load(s, form); break;
    case FormState::Visible:
        host_.hide(s.handle);
        s.state = FormState::Hidden;
        break;
    case FormState::Hidden: break;
    }
}

void FormRegistry::unload(FormId form)
{
    Slot& s = slots_[slot(form)];
    if (s.state == FormState::NotLoaded)
        return;
    const WindowHandle h = s.handle;
    s.state = FormState::NotLoaded;
    s.handle = WindowHandle::None;
    s.displayed = false;
    --loaded_;
    host_.destroy(h);
}

void FormRegistry::perform(FormId self, Reaction steps)
{
    ++depth_;
    for (const EventAction& step : steps) {
        switch (step.op) {
        case Operation::Show: show(step.form); break;
        case Operation::Hide: hide(step.form); break;
        case Operation::Unload: unload(step.form); break;
        case Operation::Builtin: {
            Steps context(*this, self);
            step.builtin(context);
            break;
        }
        }
    }
    --depth_;
}

void FormRegistry::clicked(FormId form, ControlIndex control)
{
    if (ended_ || state(form) == FormState::NotLoaded)
        return;
    const FormDescription& d = description(form);
    if (control >= d.Controls.size())
        return;
    perform(form, d.Controls[control].Click);
    end_if_done();
}

void FormRegistry::close_requested(FormId form)
{
    if (ended_ || state(form) == FormState::NotLoaded)
        return;
    const Reaction close_box = description(form).CloseBox;
    if (close_box.empty())
        unload(form);
    else
        perform(form, close_box);
    end_if_done();
}

bool FormRegistry::any_visible() const
{
    for (const auto& s : slots_)
        if (s.state == FormState::Visible)
            return true;
    return false;
}

// Checked only between reactions, so a reaction that unloads everything and
// goes on is never cut short. Hidden forms alone do not keep the application
// alive: nothing could ever show them again.
void FormRegistry::end_if_done()
{
    if (depth_ > 0 || ended_)
        return;
    if (loaded_ > 0 && !any_visible()) {
        perform(FormId::frmLogin, shutdown_);
        for (std::size_t i = 0; i < kFormCount; ++i)
            unload(static_cast<FormId>(i));
    }
    if (loaded_ == 0) {
        ended_ = true;
        host_.quit();
    }
}

} // namespace tarn
