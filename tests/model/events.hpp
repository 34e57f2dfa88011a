#pragma once

// The operator's events, drawn at random from what can be done at the
// moment, and the sources a runner takes them from.

#include "lifecycle_model.hpp"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tarn::model {

enum class EventKind : std::uint8_t { Click, Close, Type, Toggle, Key, Move, Restart };
enum class CloseWay : std::uint8_t { CloseBox, AltF4 };

struct Event {
    EventKind kind = EventKind::Restart;
    FormId form = FormId::frmLogin;
    ControlIndex control = kNoControl; // Click, Type, Toggle
    std::string text{};                // Type
    KeyPress key{};                    // Key
    CloseWay way = CloseWay::CloseBox; // Close
    Point delta{};                     // Move, in pixels
};

// "click frmLogin.cmdOK", "type \"quill\" into frmLogin.txtPassword", ...
std::string describe(const Event& e);
// A key as xdotool names it: "Return", "shift+Tab", "alt+u"...
std::string key_name(KeyPress k);
std::string describe(const std::vector<Event>& events);
std::string control_name(FormId form, ControlIndex control);

// Whether the operator could cause the event now: its form is visible and
// its control is of the right kind, or, for a restart, the run has ended.
bool possible(const LifecycleModel& model, const Event& e);

struct GeneratorOptions {
    bool moves = false;      // drag windows by their title bars (hosts that place windows)
    bool plain_text = false; // printable ASCII only, as a US keyboard types it
};

class EventGenerator {
public:
    EventGenerator(std::uint64_t seed, GeneratorOptions options = {});
    Event next(const LifecycleModel& model);

private:
    int below(int n);
    bool chance(int percent) { return below(100) < percent; }
    std::string random_text();
    Event for_login(Event e, const FormDescription& d, const Instance& login);
    KeyPress random_key(const FormDescription& d);

    std::mt19937_64 rng_;
    GeneratorOptions options_;
};

// A different, reproducible stream for each sequence of one run.
std::uint64_t sequence_seed(std::uint64_t run_seed, int sequence);
// TARN_MODEL_SEED when set, otherwise a fresh seed.
std::uint64_t run_seed();
// A positive whole number from the environment, or the fallback.
int env_count(const char* name, int fallback);

// The events a runner plays, one at a time, each possible at its turn.
class EventSource {
public:
    virtual ~EventSource() = default;
    // The next event, or nothing when the source is done.
    virtual std::optional<Event> next(const LifecycleModel& model) = 0;
    // Where the last event given stands in its sequence.
    std::size_t index() const { return index_; }

protected:
    std::size_t index_ = 0;
};

// Fresh events, `count` of them besides restarts, kept in `events`.
class GeneratedEvents final : public EventSource {
public:
    GeneratedEvents(std::uint64_t seed, int count, GeneratorOptions options = {})
        : generator_(seed, options), left_(count)
    {
    }
    std::optional<Event> next(const LifecycleModel& model) override;
    std::vector<Event> events;

private:
    EventGenerator generator_;
    int left_;
};

// A recorded sequence, skipping the events that are impossible at their turn
// (as they become once the shrinker drops what led up to them).
class ReplayedEvents final : public EventSource {
public:
    explicit ReplayedEvents(const std::vector<Event>& events) : events_(events) {}
    std::optional<Event> next(const LifecycleModel& model) override;

private:
    const std::vector<Event>& events_;
    std::size_t next_ = 0;
};

} // namespace tarn::model
