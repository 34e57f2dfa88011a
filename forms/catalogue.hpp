#pragma once

// The whole catalogue in one place, so that the facts spanning forms are
// checked when the program is built: each form in its own slot, the exit
// order, every control inside its container, every window on a 1024 x 768
// screen, and the look rules every window shares.

#include "attacks.hpp"
#include "console.hpp"
#include "login.hpp"
#include "rules.hpp"
#include "status.hpp"
#include "tools.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tarn::forms {

// Indexed by FormId.
inline constexpr std::array<const FormDescription*, kFormCount> kCatalogue = {
    &frmLogin,  &AlertSystem, &frmDeamon,   &frmTraceroute,  &frmProbes,     &frmEscalation, &frmRules,    &frmAcks,
    &frmAlert,  &frmMessage0, &frmMessage1, &frmMessage2,    &frmDetail0,    &frmDetail1,    &frmDetail2,  &frmStore,
    &frmCommit, &frmDelete,   &frmProbes2,  &frmTraceroute2, &frmCommitQues, &frmDeleteQues, &frmExitQues,
};

namespace catalogue_checks {

// A panel's sunken border is one pixel wide and hides what lies under it.
inline constexpr Twips kPanelBorder = 15;

// Children are placed in their container's interior: the form's client area,
// or a panel within its border. Grid lines may run on to the panel's edge,
// where the border covers their ends.
constexpr bool fits_its_containers(const FormDescription& form)
{
    for (const ControlDescription& c : form.Controls) {
        Twips width = form.ClientWidth;
        Twips height = form.ClientHeight;
        Twips border = 0;
        if (!c.Container.empty()) {
            const ControlIndex p = find_control(form, c.Container);
            if (p == kNoControl)
                return false;
            width = form.Controls[p].Width;
            height = form.Controls[p].Height;
            border = kPanelBorder;
        }
        if (c.Kind == ControlKind::Line) {
            for (const Twips x : {c.X1, c.X2})
                if (x.value < 0 || x.value > width.value)
                    return false;
            for (const Twips y : {c.Y1, c.Y2})
                if (y.value < 0 || y.value > height.value)
                    return false;
            continue;
        }
        if (c.Left.value < 0 || c.Top.value < 0 || (c.Left + c.Width).value > (width - border - border).value ||
            (c.Top + c.Height).value > (height - border - border).value)
            return false;
    }
    return true;
}

// The stored arrangement keeps every client area within 1014 x 714 pixels of
// the screen's corner, which leaves room for the frames on 1024 x 768.
constexpr bool fits_the_screen(const FormDescription& form)
{
    return form.ClientLeft.value >= 0 && form.ClientTop.value >= 0 &&
           (form.ClientLeft + form.ClientWidth).value <= 1014 * 15 &&
           (form.ClientTop + form.ClientHeight).value <= 714 * 15;
}

// A link is drawn as one: highlight colour, underlined at the default size.
constexpr bool links_look_like_links(const FormDescription& form)
{
    return std::ranges::all_of(form.Controls, [](const ControlDescription& c) {
        return !is_link(c) || (c.ForeColor == SystemColour::Highlight && c.Font && c.Font->underline &&
                               c.Font->points == kLinkFont.points);
    });
}

// The panel's colour shows through every text drawn on it.
constexpr bool panel_texts_are_transparent(const FormDescription& form)
{
    return std::ranges::all_of(form.Controls, [](const ControlDescription& c) {
        return c.Container.empty() || c.Kind != ControlKind::Label || c.BackStyle == LabelBackStyle::Transparent;
    });
}

// Enter and Escape click a button only in the login window; everywhere else
// they do nothing.
constexpr bool keys_click_nothing(const FormDescription& form)
{
    return std::ranges::none_of(form.Controls, [](const ControlDescription& c) { return c.Default || c.Cancel; });
}

// Every form once, the question first, then the rest in order of name.
constexpr bool names_every_form_once(Reaction steps)
{
    std::array<bool, kFormCount> seen{};
    for (const EventAction& step : steps) {
        if (step.op != Operation::Unload || seen[slot(step.form)])
            return false;
        seen[slot(step.form)] = true;
    }
    return steps.size() == kFormCount;
}

constexpr bool question_first_then_by_name(Reaction steps)
{
    if (steps.empty() || steps.front().form != FormId::frmExitQues)
        return false;
    for (std::size_t i = 2; i < steps.size(); ++i)
        if (!(name_of(steps[i - 1].form) < name_of(steps[i].form)))
            return false;
    return true;
}

// One instantiation per form, so a failure names the form.
template <FormId Form>
constexpr bool check()
{
    constexpr const FormDescription& form = *kCatalogue[slot(Form)];
    static_assert(form.Name == Form, "the catalogue holds each form in its own slot");
    static_assert(is_well_formed(form), "whole pixels, unique names and tab indices, containers that are panels");
    static_assert(fits_its_containers(form), "every control lies inside its container");
    static_assert(fits_the_screen(form), "every window fits a 1024 x 768 screen");
    static_assert(!form.MaxButton, "no window has a maximise box");
    static_assert(links_look_like_links(form), "a label that reacts to a click looks like a link");
    static_assert(panel_texts_are_transparent(form), "text in a panel lets the panel's colour through");
    static_assert(Form == FormId::frmLogin || keys_click_nothing(form), "Enter and Escape act only in the login");
    return true;
}

template <std::size_t... Slots>
constexpr bool check_all(std::index_sequence<Slots...>)
{
    return (check<static_cast<FormId>(Slots)>() && ...);
}

static_assert(check_all(std::make_index_sequence<kFormCount>{}));
static_assert(names_every_form_once(kUnloadAll), "the exit order names every form exactly once");
static_assert(question_first_then_by_name(kUnloadAll), "the exit order: the question, then every form by name");

} // namespace catalogue_checks

} // namespace tarn::forms
