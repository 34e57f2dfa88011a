/*
 * Stands in for a real window host by keeping each window's state in a map keyed by handle and
 * logging the host calls made on it. Host calls look a window up by handle, change its state and
 * append to the log. The operator methods look it up by form instead, and pass clicks and close
 * requests on to the event sink, while typing, ticking and focusing change only the stored state.
 * Operator actions are refused while a message box is up and after quit, but inspection still
 * works then.
 */
#include "recording_host.hpp"

#include "password_verifier.hpp"

#include <stdexcept>

namespace tarn {

const char* to_string(RecordingHost::CallKind kind)
{
    using K = RecordingHost::CallKind;
    switch (kind) {
    case K::Realise: return "realise";
    case K::Show: return "show";
    case K::Hide: return "hide";
    case K::RaiseAndActivate: return "raise_and_activate";
    case K::Destroy: return "destroy";
    case K::SetFocus: return "set_focus";
    case K::SelectAll: return "select_all";
    case K::Text: return "text";
    case K::ClearText: return "clear_text";
    case K::MessageBox: return "message_box";
    case K::RunEventLoop: return "run_event_loop";
    case K::Quit: return "quit";
    }
    return "?";
}

// An unknown or already destroyed handle throws. The pointer stays good until that window is
// erased, since map nodes do not move.
RecordingHost::Window* RecordingHost::find(WindowHandle h)
{
    auto it = windows_.find(h);
    if (it == windows_.end())
        throw std::logic_error("call on a window that does not exist");
    return &it->second;
}

// The returned reference lasts only until the next record, which may reallocate the log. With a
// null `w` the call carries frmLogin as a mere filler.
RecordingHost::Call& RecordingHost::record(CallKind kind, const Window* w, ControlIndex control)
{
    calls_.push_back(Call{.kind = kind, .form = w ? w->form : FormId::frmLogin, .control = control});
    return calls_.back();
}

WindowHandle RecordingHost::realise(FormId form, const FormDescription& description)
{
    const auto h = static_cast<WindowHandle>(next_handle_++);
    // Only the description's address is kept, so it must outlive the window.
    Window& w = windows_.emplace(h, Window{.form = form, .description = &description}).first->second;
    record(CallKind::Realise, &w);
    return h;
}

void RecordingHost::show(WindowHandle window)
{
    Window* w = find(window);
    w->visible = true;
    record(CallKind::Show, w);
}

void RecordingHost::hide(WindowHandle window)
{
    Window* w = find(window);
    w->visible = false;
    record(CallKind::Hide, w);
}

void RecordingHost::raise_and_activate(WindowHandle window)
{
    Window* w = find(window);
    // Hiding or destroying the window later leaves this value as it is.
    active_ = w->form;
    record(CallKind::RaiseAndActivate, w);
}

void RecordingHost::destroy(WindowHandle window)
{
    Window* w = find(window);
    // Recorded before the erase, which leaves `w` dangling.
    record(CallKind::Destroy, w);
    windows_.erase(window);
}

void RecordingHost::set_focus(WindowHandle window, ControlIndex control)
{
    Window* w = find(window);
    w->focus = control;
    // Moving the focus drops the selection, so select_all has to come after set_focus to have an
    // effect.
    w->selected_all = false;
    record(CallKind::SetFocus, w, control);
}

void RecordingHost::select_all(WindowHandle window, ControlIndex text_field)
{
    Window* w = find(window);
    w->selected_all = true;
    record(CallKind::SelectAll, w, text_field);
}

std::string RecordingHost::text(WindowHandle window, ControlIndex text_field)
{
    Window* w = find(window);
    record(CallKind::Text, w, text_field);
    auto it = w->texts.find(text_field);
    return it == w->texts.end() ? std::string{} : it->second;
}

void RecordingHost::clear_text(WindowHandle window, ControlIndex text_field)
{
    Window* w = find(window);
    record(CallKind::ClearText, w, text_field);
    if (auto it = w->texts.find(text_field); it != w->texts.end()) {
        // Erasing alone would free the characters without overwriting them.
        wipe(it->second);
        w->texts.erase(it);
    }
}

void RecordingHost::message_box(std::string_view text, std::string_view title)
{
    Call& c = record(CallKind::MessageBox, nullptr);
    // Both strings are filled in before the callback runs, because calls recorded there could
    // invalidate `c`.
    c.text = text;
    c.title = title;
    modal_ = true;
    if (while_message_box)
        while_message_box();
    modal_ = false;
}

// Returns at once; a test drives the events itself.
void RecordingHost::run_event_loop() { record(CallKind::RunEventLoop, nullptr); }

void RecordingHost::quit()
{
    quit_ = true;
    record(CallKind::Quit, nullptr);
}

RecordingHost::Window* RecordingHost::visible_window(FormId form)
{
    if (modal_ || quit_)
        return nullptr;
    for (auto& [h, w] : windows_)
        if (w.form == form && w.visible)
            return &w;
    return nullptr;
}

const RecordingHost::Window* RecordingHost::window(FormId form) const
{
    for (const auto& [h, w] : windows_)
        if (w.form == form)
            return &w;
    return nullptr;
}

bool RecordingHost::click(FormId form, ControlIndex control)
{
    Window* w = visible_window(form);
    // kNoControl is the largest index, so a failed name lookup is turned away by this range check
    // too.
    if (!w || control >= w->description->Controls.size() || !sink_)
        return false;
    // The sink may destroy the window while handling this, so `w` is not used afterwards.
    sink_->clicked(form, control);
    return true;
}

bool RecordingHost::click(FormId form, std::string_view control, int index)
{
    const Window* w = window(form);
    return w && click(form, find_control(*w->description, control, index));
}

bool RecordingHost::close(FormId form)
{
    if (!visible_window(form) || !sink_)
        return false;
    sink_->close_requested(form);
    return true;
}

bool RecordingHost::type(FormId form, std::string_view field, std::string text, int index)
{
    Window* w = visible_window(form);
    if (!w)
        return false;
    const ControlIndex c = find_control(*w->description, field, index);
    // With "ab" in the field, typing "c" gives "abc"; after set_focus and select_all on that field
    // it gives "c". A selection made while another field has the focus does not count.
    if (c == kNoControl || w->description->Controls[c].Kind != ControlKind::TextBox)
        return false;
    // Typing replaces a whole-field selection, as a real field does.
    w->texts[c] = w->selected_all && w->focus == c ? std::move(text) : w->texts[c] + text;
    w->selected_all = false;
    w->focus = c;
    return true;
}

bool RecordingHost::tick(FormId form, std::string_view box, bool checked, int index)
{
    Window* w = visible_window(form);
    if (!w)
        return false;
    const ControlIndex c = find_control(*w->description, box, index);
    if (c == kNoControl || w->description->Controls[c].Kind != ControlKind::CheckBox)
        return false;
    w->checks[c] = checked;
    return true;
}

bool RecordingHost::focus(FormId form, std::string_view control, int index)
{
    Window* w = visible_window(form);
    if (!w)
        return false;
    const ControlIndex c = find_control(*w->description, control, index);
    if (c == kNoControl || !can_take_focus(w->description->Controls[c].Kind))
        return false;
    // Unlike set_focus, this leaves no entry in the log.
    w->focus = c;
    w->selected_all = false;
    return true;
}

std::string RecordingHost::text_of(FormId form, std::string_view field, int index) const
{
    const Window* w = window(form);
    if (!w)
        return {};
    // An unknown field looks up kNoControl, a key that type never stores, so the result is empty.
    auto it = w->texts.find(find_control(*w->description, field, index));
    return it == w->texts.end() ? std::string{} : it->second;
}

bool RecordingHost::checked(FormId form, std::string_view box, int index) const
{
    const Window* w = window(form);
    if (!w)
        return false;
    auto it = w->checks.find(find_control(*w->description, box, index));
    return it != w->checks.end() && it->second;
}

std::vector<RecordingHost::Call> RecordingHost::calls_of(CallKind kind) const
{
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

} // namespace tarn
