#pragma once

// Plays operator events on the real forms over the recording host and on
// the model side by side, comparing the two after every event.

#include "careless_hosts.hpp"
#include "events.hpp"
#include "figures.hpp"
#include "shrink.hpp"

#include "app/password_hash.hpp"
#include "runtime/registry.hpp"

#include <memory>

namespace tarn::model {

class RecordingRun {
public:
    explicit RecordingRun(Carelessness how = Carelessness::None);
    ~RecordingRun();

    // Starts the application; the first difference from the model, if any.
    std::optional<std::string> start();
    std::optional<std::string> play(const Event& e);
    const LifecycleModel& model() const { return model_; }
    const Figures& figures() const { return figures_; }

private:
    struct App;

    std::optional<std::string> act(const Event& e);
    std::optional<std::string> compare() const;
    std::optional<std::string> check_new_calls(std::size_t from);
    std::optional<std::string> nothing_happens_after_the_end();

    Carelessness how_;
    std::unique_ptr<App> app_;
    LifecycleModel model_;
    Figures figures_;
    int boxes_ = 0; // message boxes in this life
    int quits_ = 0; // quit calls in this life
    bool leaked_through_box_ = false;
};

// Plays everything the source gives on one run after another, comparing
// after every event; adds what it went through to `figures`.
std::optional<Failure> play_on_recording_host(EventSource& source, Carelessness how, Figures& figures);

} // namespace tarn::model
