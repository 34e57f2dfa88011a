/*
 * Predicts what the forms should look like after each operator event. An event method first
 * settles focus or text, then runs the control's steps through perform, which calls show, hide and
 * unload on the per-form slots. The check for the end of the application comes after the last
 * step. Keys take a detour: key_effect decides without changing anything, and key applies the
 * decision.
 */
#include "lifecycle_model.hpp"

#include "forms/forms.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tarn::model {

namespace {

const FormDescription& describe(FormId form) { return forms::description(form); }

// The focus order: focusable controls by TabIndex.
std::vector<ControlIndex> focus_order(const FormDescription& d)
{
    std::vector<ControlIndex> order;
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (can_take_focus(d.Controls[i].Kind))
            order.push_back(i);
    // The sort does not keep equal elements in order, so the result is only well defined while
    // TabIndex values differ.
    std::ranges::sort(order, {}, [&](ControlIndex i) { return d.Controls[i].TabIndex; });
    return order;
}

// The member pointer picks which flag is tested, Default or Cancel; the first button in Controls
// order wins.
ControlIndex button_with(const FormDescription& d, bool ControlDescription::*role)
{
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (d.Controls[i].Kind == ControlKind::CommandButton && d.Controls[i].*role)
            return i;
    return kNoControl;
}

} // namespace

const std::string& Instance::text(ControlIndex field) const
{
    // A static string lets the function return a reference even for a field without an entry, and
    // the lookup adds none.
    static const std::string empty;
    auto it = texts.find(field);
    return it == texts.end() ? empty : it->second;
}

bool Instance::checked(ControlIndex box) const
{
    auto it = checks.find(box);
    return it != checks.end() && it->second;
}

bool is_clickable(const ControlDescription& c) { return c.Kind == ControlKind::CommandButton || is_link(c); }

char access_letter(std::string_view caption)
{
    // Only the first mark counts: "E&xit" gives 'x' and "&User" gives 'u', while a mark at the
    // very end gives '\0'.
    const auto amp = caption.find('&');
    if (amp == std::string_view::npos || amp + 1 >= caption.size())
        return '\0';
    const char c = caption[amp + 1];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

LifecycleModel::LifecycleModel(HostTraits traits) : traits_(traits) {}

void LifecycleModel::start()
{
    show(FormId::frmLogin);
    end_if_nothing_visible();
}

// Callers must check that the form is not loaded; a second load would wipe its contents and count
// it twice.
void LifecycleModel::load(FormId form)
{
    Slot& s = at(form);
    s.state = State::Hidden;
    s.instance = Instance{};
    ++loaded_;
}

// First display after a load: focus on the first control of the focus
// order. Later displays: whatever the operator left.
void LifecycleModel::show(FormId form)
{
    Slot& s = at(form);
    if (s.state == State::NotLoaded)
        load(form);
    // Set before the early return, so that showing a form that is already visible still makes it
    // the active one.
    active_ = form;
    if (s.state == State::Visible)
        return;
    s.state = State::Visible;
    if (!s.instance.displayed) {
        s.instance.displayed = true;
        s.instance.focus = first_focusable(describe(form));
        s.instance.selected = false;
    }
}

void LifecycleModel::hide(FormId form)
{
    Slot& s = at(form);
    // Hiding a form that is not loaded loads it without displaying it, so its first focus is still
    // chosen by a later show.
    if (s.state == State::NotLoaded) {
        load(form);
        return;
    }
    s.state = State::Hidden;
    if (active_ == form)
        active_.reset(); // the window manager picks another window
}

void LifecycleModel::unload(FormId form)
{
    Slot& s = at(form);
    // Makes a repeated unload harmless, which keeps loaded_ right when the final sweep meets forms
    // that are already gone.
    if (s.state == State::NotLoaded)
        return;
    s.state = State::NotLoaded;
    s.instance = Instance{};
    --loaded_;
    if (active_ == form)
        active_.reset();
}

void LifecycleModel::perform(FormId self, ControlIndex control, Reaction steps)
{
    for (const EventAction& step : steps) {
        switch (step.op) {
        case Operation::Show: show(step.form); break;
        case Operation::Hide: hide(step.form); break;
        case Operation::Unload: unload(step.form); break;
        case Operation::Builtin:
            // The one built-in step a control carries is the login check.
            if (self != FormId::frmLogin || control != find_control(describe(self), "cmdOK"))
                throw std::logic_error("a built-in step the model does not know");
            check_login();
            break;
        }
    }
}

// The typed password, exactly; a rejection leaves the window as it was with
// the password field focused and selected.
void LifecycleModel::check_login()
{
    const FormDescription& d = describe(FormId::frmLogin);
    const ControlIndex password = find_control(d, "txtPassword");
    Instance& login = at(FormId::frmLogin).instance;
    if (login.text(password) == kPassword) {
        login.texts.erase(password); // an accepted password does not stay in its field
        hide(FormId::frmLogin);
        show(FormId::AlertSystem);
        return;
    }
    // The rejected text stays in the field but is marked selected, so the next typing replaces it:
    // after "quilt", typing "quill" leaves "quill", not "quiltquill".
    ++rejected_logins_;
    login.focus = password;
    login.selected = true;
}

// Nothing can bring back a form once no window is visible, so everything
// left is unloaded in the exit question's order and the application ends.
void LifecycleModel::end_if_nothing_visible()
{
    if (ended_)
        return;
    for (const Slot& s : slots_)
        if (s.state == State::Visible)
            return;
    perform(FormId::frmLogin, kNoControl, forms::unload_all());
    // Catches forms the exit steps did not unload, so loaded_ is back to 0 when ended_ is set.
    for (std::size_t i = 0; i < kFormCount; ++i)
        unload(static_cast<FormId>(i));
    ended_ = true;
}

void LifecycleModel::move_focus(FormId form, ControlIndex control, bool by_keyboard)
{
    Instance& in = at(form).instance;
    // Moving to the control that already has the focus changes nothing, so a selection in it
    // survives.
    if (control == kNoControl || control == in.focus)
        return;
    in.focus = control;
    in.selected = by_keyboard && traits_.keyboard_focus_selects_text &&
                  describe(form).Controls[control].Kind == ControlKind::TextBox;
}

void LifecycleModel::click(FormId form, ControlIndex control)
{
    const FormDescription& d = describe(form);
    const ControlDescription& c = d.Controls[control];
    // Focus moves before the steps run, because they may override it or unload the form. A wrong
    // password clicked through cmdOK must end with the focus on txtPassword, not on the button.
    if (traits_.click_takes_focus) {
        // A link takes no focus itself, but the panel it lies in does.
        if (can_take_focus(c.Kind))
            move_focus(form, control, false);
        else if (!c.Container.empty())
            move_focus(form, find_control(d, c.Container), false);
    }
    perform(form, control, c.Click);
    // Checked only after all steps: an accepted login hides its own form before the console
    // appears, and a check in between would end the application.
    end_if_nothing_visible();
}

// The console's close box ends the run in the exit question's order; every
// other close box unloads its own form.
void LifecycleModel::close(FormId form)
{
    if (form == FormId::AlertSystem)
        perform(form, kNoControl, forms::unload_all());
    else
        unload(form);
    end_if_nothing_visible();
}

void LifecycleModel::type(FormId form, ControlIndex field, std::string_view text)
{
    Instance& in = at(form).instance;
    // Read before focus and selection are overwritten below. With "ab" in the field, typing "cd"
    // gives "abcd", or just "cd" if the text was selected.
    const bool replace = in.focus == field && in.selected;
    in.texts[field] = replace ? std::string(text) : in.text(field) + std::string(text);
    in.focus = field;
    in.selected = false;
}

// Ticking runs no Click steps and cannot change which forms are visible, so no end check follows.
void LifecycleModel::toggle(FormId form, ControlIndex box)
{
    if (traits_.click_takes_focus)
        move_focus(form, box, false);
    Instance& in = at(form).instance;
    in.checks[box] = !in.checked(box);
}

KeyEffect LifecycleModel::key_effect(FormId form, KeyPress key) const
{
    using K = KeyEffect::Kind;
    const FormDescription& d = describe(form);
    const ControlIndex focus = instance(form).focus;
    // Without a focus the kind falls back to Label, which neither Return nor Space acts on.
    const ControlKind focused = focus == kNoControl ? ControlKind::Label : d.Controls[focus].Kind;
    switch (key.key) {
    case Key::Return:
        // A focused button takes precedence over the default one.
        if (focused == ControlKind::CommandButton)
            return {K::Click, focus};
        if (const ControlIndex b = button_with(d, &ControlDescription::Default); b != kNoControl)
            return {K::Click, b};
        return {};
    case Key::Escape:
        if (const ControlIndex b = button_with(d, &ControlDescription::Cancel); b != kNoControl)
            return {K::Click, b};
        return {};
    case Key::Space:
        switch (focused) {
        case ControlKind::CommandButton: return {K::Click, focus};
        case ControlKind::CheckBox: return {K::Toggle, focus};
        case ControlKind::TextBox: return {K::TypeSpace, focus};
        default: return {};
        }
    case Key::Tab:
    case Key::Backtab: {
        const std::vector<ControlIndex> order = focus_order(d);
        if (order.empty())
            return {};
        const auto here = std::ranges::find(order, focus);
        const std::size_t n = order.size();
        // When the focus is outside the order, the start is chosen so that one step lands on an
        // end: with three controls Tab goes from 2 to 0, Backtab from 0 to 2. Adding n before
        // subtracting keeps the unsigned index from wrapping below zero.
        std::size_t at =
            here == order.end() ? (key.key == Key::Tab ? n - 1 : 0) : static_cast<std::size_t>(here - order.begin());
        at = key.key == Key::Tab ? (at + 1) % n : (at + n - 1) % n;
        return {K::Focus, order[at]};
    }
    case Key::Access:
        // A label whose letter matches but leads to no focusable control is passed over for the
        // next match. The letter must be lower-case and not '\0', which would match captions
        // without a mark.
        for (const ControlDescription& c : d.Controls)
            if (c.Kind == ControlKind::Label && access_letter(c.Caption) == key.letter)
                if (const ControlIndex target = next_focusable(d, c.TabIndex); target != kNoControl)
                    return {K::Focus, target};
        return {};
    }
    return {};
}

void LifecycleModel::key(FormId form, KeyPress key)
{
    const KeyEffect e = key_effect(form, key);
    switch (e.kind) {
    case KeyEffect::Kind::Nothing: break;
    case KeyEffect::Kind::Click:
        // Unlike click, this leaves the focus alone: Return can press the default button while the
        // focus stays in a text field.
        perform(form, e.control, describe(form).Controls[e.control].Click);
        end_if_nothing_visible();
        break;
    case KeyEffect::Kind::Toggle: {
        Instance& in = at(form).instance;
        in.checks[e.control] = !in.checked(e.control);
        break;
    }
    // Going through type means a space replaces selected text like any other typing.
    case KeyEffect::Kind::TypeSpace: type(form, e.control, " "); break;
    case KeyEffect::Kind::Focus: move_focus(form, e.control, true); break;
    }
}

void LifecycleModel::activated(FormId form) { active_ = form; }

// The position lasts while the form is hidden and is lost on unload, along with the rest of the
// instance.
void LifecycleModel::set_position(FormId form, Point p) { at(form).instance.position = p; }

} // namespace tarn::model
