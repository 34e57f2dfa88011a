#pragma once

// A reference model of the form lifecycle, written from the rules rather
// than from the registry: which forms are loaded and visible, what each
// loaded form holds (typed text, ticks, focus, position), and when the
// application ends. It never calls FormRegistry; it reads only the form
// descriptions, whose Click steps it interprets itself.

#include "runtime/description.hpp"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::model {

// Mirrors the registry's states without depending on it.
enum class State : std::uint8_t { NotLoaded, Hidden, Visible };

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// What a loaded form keeps while hidden and loses when unloaded.
struct Instance {
    std::map<ControlIndex, std::string> texts; // fields never typed into are empty
    std::map<ControlIndex, bool> checks;       // boxes never ticked are clear
    ControlIndex focus = kNoControl;
    bool selected = false;         // the focused field's whole text is selected
    bool displayed = false;        // shown at least once since the load
    std::optional<Point> position; // where the window was left; kept by GUI runners

    const std::string& text(ControlIndex field) const;
    bool checked(ControlIndex box) const;
};

// What the toolkit does on its own when the operator acts, beyond the rules.
struct HostTraits {
    bool click_takes_focus = false;           // a click focuses the control (or the panel it lies in)
    bool keyboard_focus_selects_text = false; // Tab or an access key into a field selects its text
};

enum class Key : std::uint8_t { Return, Escape, Space, Tab, Backtab, Access };

struct KeyPress {
    Key key = Key::Tab;
    char letter = '\0'; // lower-case access letter, for Key::Access
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// What a key does on a form, by the rules for Enter, Escape, Space, Tab and
// access keys.
struct KeyEffect {
    enum class Kind : std::uint8_t { Nothing, Click, Toggle, TypeSpace, Focus };
    Kind kind = Kind::Nothing;
    ControlIndex control = kNoControl;
};

// The password the test sessions store.
inline constexpr std::string_view kPassword = "quill";

bool is_clickable(const ControlDescription& c);
// The access letter of a label caption ('&' marks it), or '\0'.
char access_letter(std::string_view caption);

class LifecycleModel {
public:
    explicit LifecycleModel(HostTraits traits = {});

    // The application starts: the start-up form is shown.
    void start();

    // The operator's events on a visible form. Each runs to its end, then
    // the end-of-application rule is applied.
    void click(FormId form, ControlIndex control);
    void close(FormId form);
    void type(FormId form, ControlIndex field, std::string_view text);
    void toggle(FormId form, ControlIndex box);
    void key(FormId form, KeyPress key);
    KeyEffect key_effect(FormId form, KeyPress key) const;
    // The operator brought the window to the front.
    void activated(FormId form);
    void set_position(FormId form, Point p);

    State state(FormId form) const { return slots_[slot(form)].state; }
    bool visible(FormId form) const { return state(form) == State::Visible; }
    int loaded_count() const { return loaded_; }
    bool ended() const { return ended_; }
    const Instance& instance(FormId form) const { return slots_[slot(form)].instance; }
    // The form that should hold the keyboard, when the rules say which.
    std::optional<FormId> active() const { return active_; }
    int rejected_logins() const { return rejected_logins_; }

private:
    struct Slot {
        State state = State::NotLoaded;
        Instance instance;
    };

    Slot& at(FormId form) { return slots_[slot(form)]; }
    void load(FormId form);
    void show(FormId form);
    void hide(FormId form);
    void unload(FormId form);
    void perform(FormId self, ControlIndex control, Reaction steps);
    void check_login();
    void move_focus(FormId form, ControlIndex control, bool by_keyboard);
    void end_if_nothing_visible();

    HostTraits traits_;
    std::array<Slot, kFormCount> slots_{};
    int loaded_ = 0;
    bool ended_ = false;
    std::optional<FormId> active_;
    int rejected_logins_ = 0;
};

} // namespace tarn::model
