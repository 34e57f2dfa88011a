/*
 * Makes up, filters and words the user actions that a test run plays against a LifecycleModel.
 * EventGenerator picks each event from the model's present state, so the caller must apply one
 * event to the model before asking for the next. GeneratedEvents hands out such fresh events and
 * records them, while ReplayedEvents walks a fixed list and skips whatever possible() refuses at
 * that moment. The describe functions turn events into numbered steps for a reader, and the seed
 * functions at the end decide which sequence a generator gives.
 */
#include "events.hpp"

#include "forms/forms.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace tarn::model {

namespace {

const FormDescription& describe_form(FormId f) { return forms::description(f); }

// Indices come back in the order of d.Controls. An empty result matters to callers:
// EventGenerator::next gives that kind of event no weight, and random_key falls back to Escape.
std::vector<ControlIndex> controls_where(const FormDescription& d, bool (*keep)(const ControlDescription&))
{
    std::vector<ControlIndex> out;
    for (ControlIndex i = 0; i < d.Controls.size(); ++i)
        if (keep(d.Controls[i]))
            out.push_back(i);
    return out;
}

bool is_field(const ControlDescription& c) { return c.Kind == ControlKind::TextBox; }
bool is_box(const ControlDescription& c) { return c.Kind == ControlKind::CheckBox; }
bool has_access_key(const ControlDescription& c)
{
    return c.Kind == ControlKind::Label && access_letter(c.Caption) != '\0';
}

// The bounds test comes first, so an index beyond the form's controls answers false and is never
// used to read the list.
bool control_is(FormId form, ControlIndex control, bool (*kind)(const ControlDescription&))
{
    const FormDescription& d = describe_form(form);
    return control < d.Controls.size() && kind(d.Controls[control]);
}

// Only the quote and the backslash are escaped. Bytes of multi-byte characters are copied as they
// are, so the text stays valid UTF-8.
std::string quoted(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Zero counts as positive: 0 gives "+0" and 12 gives "+12", while -8 needs nothing added because
// to_string writes its minus.
std::string signed_number(int v)
{
    std::string out = v >= 0 ? "+" : "";
    return out += std::to_string(v);
}

// The SplitMix64 step: unsigned arithmetic that wraps by definition, and a one-to-one mapping, so
// different inputs never give the same output. Neighbouring inputs come out far apart, which
// sequence_seed relies on.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

std::string key_name(KeyPress k)
{
    switch (k.key) {
    case Key::Return: return "Return";
    case Key::Escape: return "Escape";
    case Key::Space: return "space";
    case Key::Tab: return "Tab";
    case Key::Backtab: return "shift+Tab";
    case Key::Access: return std::string("alt+") + k.letter;
    }
    return "?";
}

// Gives form.control, with the index in parentheses when the control has one, as in Name(2). A
// control out of range becomes ".?" so that even a malformed event can be described.
std::string control_name(FormId form, ControlIndex control)
{
    const FormDescription& d = describe_form(form);
    if (control >= d.Controls.size())
        return std::string(name_of(form)) + ".?";
    const ControlDescription& c = d.Controls[control];
    std::string name = std::string(name_of(form)) + "." + std::string(c.Name);
    if (c.Index != kNoIndex)
        name.append("(").append(std::to_string(c.Index)).append(")");
    return name;
}

std::string describe(const Event& e)
{
    const std::string form(name_of(e.form));
    switch (e.kind) {
    case EventKind::Click: return "click " + control_name(e.form, e.control);
    case EventKind::Close:
        return "close " + form + (e.way == CloseWay::CloseBox ? " by its close box" : " with alt+F4");
    case EventKind::Type: return "type " + quoted(e.text) + " into " + control_name(e.form, e.control);
    case EventKind::Toggle: return "tick or untick " + control_name(e.form, e.control);
    case EventKind::Key: return "press " + key_name(e.key) + " on " + form;
    case EventKind::Move:
        return "drag " + form + " by (" + signed_number(e.delta.x) + ", " + signed_number(e.delta.y) + ")";
    case EventKind::Restart: return "start the application again";
    }
    return "?";
}

std::string describe(const std::vector<Event>& events)
{
    std::string out;
    for (std::size_t i = 0; i < events.size(); ++i)
        out += "  " + std::to_string(i + 1) + ". " + describe(events[i]) + "\n";
    return out;
}

// Restart is judged first because it is the one event an ended run accepts, and a running one
// refuses it. Everything else needs a visible form; keys, closes and moves need no more than that,
// while the other kinds also need a control of the fitting sort.
bool possible(const LifecycleModel& model, const Event& e)
{
    if (e.kind == EventKind::Restart)
        return model.ended();
    if (model.ended() || !model.visible(e.form))
        return false;
    switch (e.kind) {
    case EventKind::Click: return control_is(e.form, e.control, is_clickable);
    case EventKind::Type: return control_is(e.form, e.control, is_field);
    case EventKind::Toggle: return control_is(e.form, e.control, is_box);
    default: return true;
    }
}

EventGenerator::EventGenerator(std::uint64_t seed, GeneratorOptions options) : rng_(seed), options_(options) {}

// Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined; callers
// therefore make sure a list has entries before picking from it.
int EventGenerator::below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }

// Short strings; besides ASCII, letters from other scripts, an emoji and the
// characters that mean something elsewhere (the access-key ampersand, quotes).
std::string EventGenerator::random_text()
{
    static constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .@_";
    static constexpr std::array<std::string_view, 8> kOther = {
        "\xC3\xA9", "\xC3\x9F", "\xD0\x96", "\xE4\xB8\xAD", "\xF0\x9F\x99\x82", "&", "\"", "\\"};
    std::string s;
    // Counts characters, not bytes: one to six of them, and those from kOther may take several
    // bytes each.
    const int length = 1 + below(6);
    for (int i = 0; i < length; ++i) {
        if (!options_.plain_text && chance(15))
            s += kOther[static_cast<std::size_t>(below(static_cast<int>(kOther.size())))];
        else
            s += kPlain[static_cast<std::size_t>(below(static_cast<int>(kPlain.size())))];
    }
    return s;
}

// The login window leans towards the right password and the Login button,
// as an operator would, so that most runs get past it quickly; the rest is
// still left to chance.
Event EventGenerator::for_login(Event e, const FormDescription& d, const Instance& login)
{
    const ControlIndex password = find_control(d, "txtPassword");
    const ControlIndex ok = find_control(d, "cmdOK");
    // With the right password already in the field, 49 in 100 events click the button (70% of
    // 70%), 21 press Return, and the remaining 30 fall through to the general roll below.
    if (login.text(password) == kPassword && chance(70)) {
        if (chance(70)) {
            e.kind = EventKind::Click;
            e.control = ok;
        } else {
            e.kind = EventKind::Key;
            e.key = {Key::Return};
        }
        return e;
    }
    // The limits are cumulative: 50 in 100 type a password, 10 a user name, 25 click cmdOK, 3
    // click cmdCancel, 10 press a key and 2 close the window. Moves are not made here, whatever
    // the options say.
    const int roll = below(100);
    if (roll < 50) {
        e.kind = EventKind::Type;
        e.control = password;
        e.text = chance(75) ? std::string(kPassword) : random_text();
    } else if (roll < 60) {
        e.kind = EventKind::Type;
        e.control = find_control(d, "txtUserName");
        e.text = random_text();
    } else if (roll < 85) {
        e.kind = EventKind::Click;
        e.control = ok;
    } else if (roll < 88) {
        e.kind = EventKind::Click;
        e.control = find_control(d, "cmdCancel");
    } else if (roll < 98) {
        e.kind = EventKind::Key;
        e.key = random_key(d);
    } else {
        e.kind = EventKind::Close;
        e.way = chance(75) ? CloseWay::CloseBox : CloseWay::AltF4;
    }
    return e;
}

Event EventGenerator::next(const LifecycleModel& model)
{
    // An ended run can only be restarted, so this relies on a default Event being of kind Restart.
    if (model.ended())
        return Event{};
    // Must not end up empty, as any_of would then call below(0): a model that has not ended is
    // expected to show at least one window.
    std::vector<FormId> shown;
    for (std::size_t i = 0; i < kFormCount; ++i)
        if (model.visible(static_cast<FormId>(i)))
            shown.push_back(static_cast<FormId>(i));
    auto any_of = [this](const auto& v) { return v[static_cast<std::size_t>(below(static_cast<int>(v.size())))]; };
    Event e;
    // Half the time the window in front, as an operator mostly works in the
    // window just opened; that also takes runs deeper.
    const std::optional<FormId> front = model.active();
    // The random pick can also land on the front window, so its real share is above half: with
    // three windows shown it is 50% + 50% / 3, about 67%.
    e.form = front && model.visible(*front) && chance(50) ? *front : any_of(shown);
    const FormDescription& d = describe_form(e.form);
    if (e.form == FormId::frmLogin)
        return for_login(e, d, model.instance(e.form));

    const auto clickable = controls_where(d, is_clickable);
    const auto fields = controls_where(d, is_field);
    const auto boxes = controls_where(d, is_box);
    // Weights of the event kinds; kinds the form cannot take weigh nothing.
    // Closing the console ends the run, so it comes less often than other
    // closes, or runs would seldom get deep.
    const std::array<std::pair<EventKind, int>, 6> weights = {{
        {EventKind::Click, clickable.empty() ? 0 : 42},
        {EventKind::Type, fields.empty() ? 0 : 14},
        {EventKind::Toggle, boxes.empty() ? 0 : 10},
        {EventKind::Key, 18},
        {EventKind::Close, e.form == FormId::AlertSystem ? 2 : 6},
        {EventKind::Move, options_.moves ? 10 : 0},
    }};
    // Never zero, since Key and Close always carry weight. With clickable controls and fields but
    // no check boxes or moves, on a form other than AlertSystem, the total is 42 + 14 + 18 + 6 =
    // 80.
    int total = 0;
    for (const auto& [k, w] : weights)
        total += w;
    int roll = below(total);
    for (const auto& [k, w] : weights) {
        // Walks the table, taking off each weight passed. With the total of 80, a roll of 60
        // becomes 18 after Click and 4 after Type, passes Toggle's 0 and lands on Key. The strict
        // comparison keeps a kind of weight zero from being chosen, which is what protects any_of
        // from an empty list.
        if (roll < w) {
            e.kind = k;
            break;
        }
        roll -= w;
    }
    switch (e.kind) {
    case EventKind::Click: e.control = any_of(clickable); break;
    case EventKind::Type:
        e.control = any_of(fields);
        e.text = random_text();
        break;
    case EventKind::Toggle: e.control = any_of(boxes); break;
    case EventKind::Key: e.key = random_key(d); break;
    case EventKind::Close: e.way = chance(75) ? CloseWay::CloseBox : CloseWay::AltF4; break;
    case EventKind::Move: {
        // Each axis moves 8 to 57 either way and never 0, so a drag always has a distance to show.
        auto step = [this] { return (below(2) ? 1 : -1) * (8 + below(50)); };
        e.delta = {step(), step()};
        break;
    }
    case EventKind::Restart: break;
    }
    return e;
}

KeyPress EventGenerator::random_key(const FormDescription& d)
{
    const auto access = controls_where(d, has_access_key);
    const int roll = below(100);
    if (roll < 30)
        return {Key::Tab};
    if (roll < 45)
        return {Key::Backtab};
    if (roll < 65)
        return {Key::Return};
    if (roll < 85)
        return {Key::Space};
    // Escape has 8 in 100, and takes over the last 7 as well on a form without access letters,
    // where the pick below would have nothing to choose from.
    if (roll < 93 || access.empty())
        return {Key::Escape};
    return {
        Key::Access,
        access_letter(d.Controls[access[static_cast<std::size_t>(below(static_cast<int>(access.size())))]].Caption)};
}

std::optional<Event> GeneratedEvents::next(const LifecycleModel& model)
{
    if (left_ == 0)
        return std::nullopt;
    events.push_back(generator_.next(model));
    // A Restart is recorded but not counted, so left_ limits the real actions. With 3 left and a
    // run that ends on the first, four events are recorded: the ending one, the Restart and two
    // more.
    if (events.back().kind != EventKind::Restart)
        --left_;
    index_ = events.size() - 1;
    return events.back();
}

std::optional<Event> ReplayedEvents::next(const LifecycleModel& model)
{
    // An impossible event is passed over for good, not reported as an error. Leaving an event out
    // of a list may make later ones impossible, and the rest can still be played. index_ keeps the
    // place of the event played in the full list, while next_ already points past it.
    for (; next_ < events_.size(); ++next_) {
        if (possible(model, events_[next_])) {
            index_ = next_++;
            return events_[index_];
        }
    }
    return std::nullopt;
}

std::uint64_t sequence_seed(std::uint64_t run_seed, int sequence)
{
    // The sequence number is mixed before the xor. Without that, run seed 4 with sequence 1 and
    // run seed 5 with sequence 0 would both give 5, and so the same events.
    return splitmix(run_seed ^ splitmix(static_cast<std::uint64_t>(sequence)));
}

// A value in TARN_MODEL_SEED repeats a run. Base 0 accepts decimal, 0x for hexadecimal and a
// leading 0 for octal, so "010" means 8. Unset or empty, each call gives a new seed, so a caller
// must keep the one it got in order to report it.
std::uint64_t run_seed()
{
    if (const char* s = std::getenv("TARN_MODEL_SEED"); s && *s)
        return std::strtoull(s, nullptr, 0);
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Unset, zero, negative and non-numeric values all give the fallback, so a count cannot be set to
// zero this way.
int env_count(const char* name, int fallback)
{
    const char* s = std::getenv(name);
    const long v = s ? std::strtol(s, nullptr, 10) : 0;
    return v > 0 ? static_cast<int>(v) : fallback;
}

} // namespace tarn::model
