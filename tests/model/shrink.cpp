/*
 * Delta-debugging over whole replays: each candidate leaves out one run of events and is played
 * from the start. Events and failure are replaced together, so the failure's index keeps fitting
 * the list.
 */
#include "shrink.hpp"

#include <algorithm>

namespace tarn::model {

int shrink(std::vector<Event>& events, Failure& failure, const Replay& replay,
           std::chrono::steady_clock::duration budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    int kept = 0;
    auto cut_after_failure = [&] {
        if (failure.index + 1 < events.size())
            events.resize(failure.index + 1);
    };
    cut_after_failure();
    bool progress = true;
    while (progress && std::chrono::steady_clock::now() < deadline) {
        progress = false;
        // Ten events give chunks of 5, 2 and 1. The floor of 1 matters: from 0 the halving would
        // never reach the break.
        for (std::size_t chunk = std::max<std::size_t>(events.size() / 2, 1);; chunk /= 2) {
            for (std::size_t start = 0; start < events.size() && std::chrono::steady_clock::now() < deadline;) {
                std::vector<Event> shorter(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
                shorter.insert(shorter.end(),
                               events.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, events.size())),
                               events.end());
                if (auto f = replay(shorter)) {
                    events = std::move(shorter);
                    failure = *f;
                    cut_after_failure();
                    ++kept;
                    progress = true;
                } else {
                    // Steps on only after a useless cut; after a kept one the next events have
                    // slid to start.
                    start += chunk;
                }
            }
            if (chunk == 1)
                break;
        }
    }
    return kept;
}

} // namespace tarn::model
