#pragma once

#include "form_id.hpp"
#include "system_colour.hpp"
#include "twips.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

using ControlIndex = std::size_t;
inline constexpr ControlIndex kNoControl = static_cast<ControlIndex>(-1);

struct PasswordCheck;

// What a built-in step may do, and nothing more: read, clear, focus and
// select the fields of the form that owns the control, put up the message
// box, check a password, and show or hide forms. The registry stays the only
// code that talks to the window host. Operations on the step's own form do
// nothing once that form is unloaded.
class StepContext {
public:
    virtual FormId self() const = 0;
    // The typed characters as UTF-8; the caller wipes them after use.
    virtual std::string text(ControlIndex field) = 0;
    // Empties the field and wipes what it held.
    virtual void clear_text(ControlIndex field) = 0;
    virtual void set_focus(ControlIndex control) = 0;
    virtual void select_all(ControlIndex field) = 0;
    virtual void message_box(std::string_view text, std::string_view title) = 0;
    virtual PasswordCheck check_password(std::string_view typed) = 0;
    virtual void show(FormId form) = 0;
    virtual void hide(FormId form) = 0;

protected:
    ~StepContext() = default;
};

// One step of a reaction: an operation on a named form, or a built-in step
// that the forms themselves supply (the login check).
using BuiltinStep = void (*)(StepContext&);

enum class Operation : std::uint8_t { Show, Hide, Unload, Builtin };

struct EventAction {
    Operation op = Operation::Show;
    FormId form = FormId::frmLogin;
    BuiltinStep builtin = nullptr;

    friend constexpr bool operator==(const EventAction&, const EventAction&) = default;
};

constexpr EventAction Show(FormId f) { return {.op = Operation::Show, .form = f}; }
constexpr EventAction Hide(FormId f) { return {.op = Operation::Hide, .form = f}; }
constexpr EventAction Unload(FormId f) { return {.op = Operation::Unload, .form = f}; }
constexpr EventAction Builtin(BuiltinStep step) { return {.op = Operation::Builtin, .builtin = step}; }

using Reaction = std::span<const EventAction>;

enum class ControlKind : std::uint8_t { Label, CommandButton, TextBox, CheckBox, PictureBox, Line, Image };
enum class TextAlignment : std::uint8_t { Left = 0, Center = 2 };
enum class LabelBackStyle : std::uint8_t { Transparent = 0, Opaque = 1 };
enum class FormBorderStyle : std::uint8_t { Sizable = 2, FixedDialog = 3 };
enum class StartUpPlacement : std::uint8_t { Manual = 0, CenterScreen = 2 };

// The dialog sans-serif face at a point size; absent means 8.25 pt regular.
struct FontSpec {
    double points = 8.25;
    bool underline = false;
};

inline constexpr FontSpec kLinkFont{.points = 8.25, .underline = true};
inline constexpr int kNoIndex = -1;
inline constexpr int kNoTabIndex = -1;

struct ControlDescription {
    std::string_view Name{};
    int Index = kNoIndex;
    ControlKind Kind = ControlKind::Label;
    std::string_view Container{}; // empty: the form; otherwise a PictureBox of the same form
    Twips Left{}, Top{}, Width{}, Height{};
    Twips X1{}, Y1{}, X2{}, Y2{};
    std::string_view Caption{};
    char PasswordChar = '\0';
    TextAlignment Alignment = TextAlignment::Left;
    LabelBackStyle BackStyle = LabelBackStyle::Opaque;
    std::optional<SystemColour> BackColor{};
    std::optional<SystemColour> ForeColor{};
    std::optional<FontSpec> Font{};
    bool Default = false;
    bool Cancel = false;
    int TabIndex = kNoTabIndex;
    std::string_view Picture{}; // resource path of an Image's picture
    Reaction Click{};
    // What a screen reader calls the control, where neither its caption nor
    // the label that leads to it says: panels, pictures, fields and the
    // check boxes whose captions stay hidden.
    std::string_view AccessibleName{};
};

struct FormDescription {
    FormId Name = FormId::frmLogin;
    std::string_view Caption{};
    Twips ClientLeft{}, ClientTop{}, ClientWidth{}, ClientHeight{};
    FormBorderStyle BorderStyle = FormBorderStyle::Sizable;
    bool MaxButton = false;
    bool MinButton = true;
    bool ShowInTaskbar = true;
    StartUpPlacement StartUpPosition = StartUpPlacement::Manual;
    std::span<const ControlDescription> Controls{};
    // What the title-bar close box does; empty means Unload of the form itself.
    Reaction CloseBox{};
};

constexpr bool can_take_focus(ControlKind k)
{
    return k == ControlKind::CommandButton || k == ControlKind::TextBox || k == ControlKind::CheckBox ||
           k == ControlKind::PictureBox;
}

constexpr bool is_link(const ControlDescription& c) { return c.Kind == ControlKind::Label && !c.Click.empty(); }

// The controls that `keep` accepts, in the order of their TabIndex; those
// that share one keep the order of the description.
template <class Keep>
std::vector<ControlIndex> in_tab_order(const FormDescription& form, Keep keep)
{
    std::vector<ControlIndex> order;
    for (ControlIndex i = 0; i < form.Controls.size(); ++i)
        if (keep(form.Controls[i]))
            order.push_back(i);
    std::ranges::stable_sort(order, {}, [&](ControlIndex i) { return form.Controls[i].TabIndex; });
    return order;
}

// Lookup by (Name, Index); kNoControl when absent.
constexpr ControlIndex find_control(const FormDescription& form, std::string_view name, int index = kNoIndex)
{
    for (ControlIndex i = 0; i < form.Controls.size(); ++i) {
        if (form.Controls[i].Name == name && form.Controls[i].Index == index)
            return i;
    }
    return kNoControl;
}

// The focusable control with the lowest TabIndex at or after `from`, or
// kNoControl. Passing kNoTabIndex gives the first control of the focus order.
constexpr ControlIndex next_focusable(const FormDescription& form, int from = kNoTabIndex)
{
    ControlIndex best = kNoControl;
    for (ControlIndex i = 0; i < form.Controls.size(); ++i) {
        const auto& c = form.Controls[i];
        if (!can_take_focus(c.Kind) || c.TabIndex < from)
            continue;
        if (best == kNoControl || c.TabIndex < form.Controls[best].TabIndex)
            best = i;
    }
    return best;
}

constexpr ControlIndex first_focusable(const FormDescription& form) { return next_focusable(form); }

// Checks every table can pass at compile time: whole pixels at 96 dpi, a
// unique TabIndex per form, containers that exist and are panels, unique
// (Name, Index) pairs.
constexpr bool is_well_formed(const FormDescription& form)
{
    auto whole = [](Twips t) { return t.value % 15 == 0; };
    if (!whole(form.ClientWidth) || !whole(form.ClientHeight) || !whole(form.ClientLeft) || !whole(form.ClientTop))
        return false;
    for (ControlIndex i = 0; i < form.Controls.size(); ++i) {
        const auto& c = form.Controls[i];
        for (Twips t : {c.Left, c.Top, c.Width, c.Height, c.X1, c.Y1, c.X2, c.Y2})
            if (!whole(t))
                return false;
        if (!c.Container.empty()) {
            const ControlIndex p = find_control(form, c.Container);
            if (p == kNoControl || form.Controls[p].Kind != ControlKind::PictureBox)
                return false;
        }
        if (find_control(form, c.Name, c.Index) != i)
            return false;
        if (c.TabIndex != kNoTabIndex) {
            for (ControlIndex j = i + 1; j < form.Controls.size(); ++j)
                if (form.Controls[j].TabIndex == c.TabIndex)
                    return false;
        }
    }
    return true;
}

} // namespace tarn
