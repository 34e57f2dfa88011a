#pragma once

// Shortening a failing sequence to the few events that still show the fault.

#include "events.hpp"

#include <chrono>
#include <functional>

namespace tarn::model {

// Where and why a played sequence went wrong.
struct Failure {
    std::size_t index = 0; // of the event after which the check failed
    std::string what;
};

// Plays a sequence from the start, skipping events that are impossible at
// their turn, and returns its first failure.
using Replay = std::function<std::optional<Failure>(const std::vector<Event>&)>;

// Shortens a failing sequence while it still fails: cuts what follows the
// failure, then drops chunks of halving size down to single events, until no
// cut helps or the time is up. Returns how many cuts were kept.
int shrink(std::vector<Event>& events, Failure& failure, const Replay& replay,
           std::chrono::steady_clock::duration budget);

} // namespace tarn::model
