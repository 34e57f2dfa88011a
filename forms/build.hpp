#pragma once

// The words every form file builds its controls with. One argument order
// throughout: name (with its element number for a control array), box or end
// points, caption, place in the focus order, reaction. Each builder makes one
// kind of control; a form that needs something rarer starts from one of these
// and changes a field.

#include "runtime/description.hpp"

#include <optional>
#include <string_view>

namespace tarn::forms {

// A control's name, with its element number when it belongs to a control
// array: "Label1" or {"Label4", 1}.
struct Id {
    std::string_view name;
    int index = kNoIndex;

    constexpr Id(const char* n) : name(n) {}                                  // NOLINT: tables read better
    constexpr Id(std::string_view n, int i = kNoIndex) : name(n), index(i) {} // NOLINT: tables read better
};

// A control's box in its container, in the order the tables give it.
struct Box {
    Twips left, top, width, height;
};

// A line's end points in its container.
struct Ends {
    Twips x1, y1, x2, y2;
};

// Every form's panel has this name; what is drawn inside it names it as its
// container.
inline constexpr std::string_view kPanel = "Picture1";

// ------------------------------------------------------------ on the form

constexpr ControlDescription label(Id id, Box b, std::string_view caption, int tab_index = kNoTabIndex)
{
    return {.Name = id.name,
            .Index = id.index,
            .Kind = ControlKind::Label,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .Caption = caption,
            .TabIndex = tab_index};
}

// Headings, questions and notices; absent font means the default 8.25 pt.
constexpr ControlDescription centred_label(Id id, Box b, std::string_view caption, int tab_index,
                                           std::optional<FontSpec> font = std::nullopt)
{
    ControlDescription c = label(id, b, caption, tab_index);
    c.Alignment = TextAlignment::Center;
    c.Font = font;
    return c;
}

// A label that runs a reaction when clicked, drawn as links are: highlight
// colour, underlined.
constexpr ControlDescription link(Id id, Box b, std::string_view caption, int tab_index, Reaction click,
                                  std::optional<SystemColour> back = std::nullopt)
{
    ControlDescription c = label(id, b, caption, tab_index);
    c.BackColor = back;
    c.ForeColor = SystemColour::Highlight;
    c.Font = kLinkFont;
    c.Click = click;
    return c;
}

constexpr ControlDescription button(Id id, Box b, std::string_view caption, int tab_index, Reaction click)
{
    return {.Name = id.name,
            .Index = id.index,
            .Kind = ControlKind::CommandButton,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .Caption = caption,
            .TabIndex = tab_index,
            .Click = click};
}

// A field with no label of its own in front of it needs a name for screen
// readers.
constexpr ControlDescription text_box(Id id, Box b, int tab_index, std::string_view accessible_name = {})
{
    return {.Name = id.name,
            .Index = id.index,
            .Kind = ControlKind::TextBox,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .TabIndex = tab_index,
            .AccessibleName = accessible_name};
}

constexpr ControlDescription check_box(Id id, Box b, std::string_view caption, int tab_index,
                                       std::string_view accessible_name = {})
{
    return {.Name = id.name,
            .Index = id.index,
            .Kind = ControlKind::CheckBox,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .Caption = caption,
            .TabIndex = tab_index,
            .AccessibleName = accessible_name};
}

constexpr ControlDescription image(Id id, Box b, std::string_view picture, std::string_view accessible_name)
{
    return {.Name = id.name,
            .Index = id.index,
            .Kind = ControlKind::Image,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .Picture = picture,
            .AccessibleName = accessible_name};
}

constexpr ControlDescription line(Id id, Ends e)
{
    return {
        .Name = id.name, .Index = id.index, .Kind = ControlKind::Line, .X1 = e.x1, .Y1 = e.y1, .X2 = e.x2, .Y2 = e.y2};
}

// The form's panel. It takes the focus like a field, so it has a place in the
// focus order and a name for screen readers.
constexpr ControlDescription panel(Box b, SystemColour back, int tab_index, std::string_view accessible_name)
{
    return {.Name = kPanel,
            .Kind = ControlKind::PictureBox,
            .Left = b.left,
            .Top = b.top,
            .Width = b.width,
            .Height = b.height,
            .BackColor = back,
            .TabIndex = tab_index,
            .AccessibleName = accessible_name};
}

// ------------------------------------------------------------ in the panel

// A line of text; the panel's colour shows through it.
constexpr ControlDescription panel_text(Id id, Box b, std::string_view caption)
{
    ControlDescription c = label(id, b, caption);
    c.Container = kPanel;
    c.BackStyle = LabelBackStyle::Transparent;
    return c;
}

constexpr ControlDescription panel_link(Id id, Box b, std::string_view caption, Reaction click)
{
    ControlDescription c = link(id, b, caption, kNoTabIndex, click);
    c.Container = kPanel;
    c.BackStyle = LabelBackStyle::Transparent;
    return c;
}

constexpr ControlDescription panel_line(Id id, Ends e)
{
    ControlDescription c = line(id, e);
    c.Container = kPanel;
    return c;
}

} // namespace tarn::forms
