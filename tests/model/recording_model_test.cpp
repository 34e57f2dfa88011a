// Random operator sessions on the recording host, checked against the
// reference model after every event. The seed is printed; TARN_MODEL_SEED
// repeats a run, TARN_MODEL_SEQUENCES and TARN_MODEL_EVENTS change its size.

#include "recording_run.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

using namespace tarn;
using namespace tarn::model;
using namespace std::chrono_literals;

namespace {

// Measured on the steady clock, so a change of the system time during a long run cannot distort
// the figure.
double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Captures the carelessness by value, so the returned function can outlive this call. Each replay
// gets its own event source and throwaway figures: shrinking may play a sequence many times, and
// those plays must not count in the session's totals.
Replay replay_with(Carelessness how)
{
    return [how](const std::vector<Event>& events) {
        ReplayedEvents source(events);
        Figures unused;
        return play_on_recording_host(source, how, unused);
    };
}

} // namespace

TEST(ModelOnRecordingHost, RandomSessionsFollowTheModel)
{
    const std::uint64_t seed = run_seed();
    const int sequences = env_count("TARN_MODEL_SEQUENCES", 200);
    const int length = env_count("TARN_MODEL_EVENTS", 500);
    std::printf("recording host: seed %llu (TARN_MODEL_SEED=%llu repeats this run)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::fflush(stdout);

    const auto started = std::chrono::steady_clock::now();
    Figures figures;
    int shrinks = 0;
    for (int i = 0; i < sequences; ++i) {
        // The sequence's seed comes from the run's seed and its index together, so the one printed
        // seed is enough to generate every sequence again.
        GeneratedEvents source(sequence_seed(seed, i), length);
        auto failure = play_on_recording_host(source, Carelessness::None, figures);
        if (!failure)
            continue;
        std::vector<Event> events = std::move(source.events);
        // Taken before shrinking, which cuts the list in place; the message below gives both
        // sizes.
        const std::size_t generated = events.size();
        shrinks = shrink(events, *failure, replay_with(Carelessness::None), 60s);
        // FAIL returns from the test, so the first failing sequence ends the run and the summary
        // below appears only when all have passed.
        FAIL() << "seed " << seed << ", sequence " << i << ": " << failure->what << "\nafter these " << events.size()
               << " events (shrunk from " << generated << " in " << shrinks << " cuts):\n"
               << describe(events);
    }
    std::printf("recording host: %d sequences, %s; %d shrinks; %.1f s\n", sequences, figures.summary().c_str(), shrinks,
                seconds_since(started));
    // A generator that cannot reach a window tests nothing there.
    if (sequences * length >= 100000) {
        // The default size just reaches the threshold: 200 sequences of 500 events make 100000. A
        // smaller run, such as 100 sequences of 500, skips these checks because it may miss a
        // window by chance.
        EXPECT_EQ(figures.shown.count(), kFormCount);
        EXPECT_EQ(figures.clicked.size(), clickable_control_count());
    }
}

// A model test that never fails proves little: each of these slips must be
// found, and its sequence shrunk to the few events that show it.
TEST(ModelOnRecordingHost, CarelessHostsAreCaughtAndShrunk)
{
    struct Case {
        Carelessness how;
        const char* what;
        std::size_t at_most; // events left after shrinking
    };
    const Case cases[] = {
        {Carelessness::ForgetsFocusWhenHidden, "forgets the focus of a hidden window", 6},
        {Carelessness::KeepsUnloadedWindows, "keeps the windows of unloaded forms", 6},
        {Carelessness::ResetsFocusOnEveryShow, "resets the focus on every display", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Event> events;
        std::optional<Failure> failure;
        Figures unused;
        // Stops at the first failing sequence, so the events kept afterwards are the ones that
        // produced the failure. The seed is fixed at 1, unlike in the random test, so each run
        // tries the same twenty sequences.
        for (int i = 0; i < 20 && !failure; ++i) {
            GeneratedEvents source(sequence_seed(1, i), 500);
            failure = play_on_recording_host(source, c.how, unused);
            events = std::move(source.events);
        }
        ASSERT_TRUE(failure) << "no sequence found the slip";
        const std::size_t generated = events.size();
        const Replay replay = replay_with(c.how);
        const int shrinks = shrink(events, *failure, replay, 30s);
        std::printf("a host that %s: \"%s\" after %zu events, shrunk in %d cuts to:\n%s", c.what, failure->what.c_str(),
                    generated, shrinks, describe(events).c_str());
        EXPECT_LE(events.size(), c.at_most);
        // Played once more from the start, since the list has changed since the failure was found.
        // The careful host must then pass the same events, which shows that the slip causes the
        // failure and not the sequence itself.
        EXPECT_TRUE(replay(events)) << "the shrunk sequence no longer fails";
        EXPECT_FALSE(replay_with(Carelessness::None)(events)) << "it fails on a careful host too";
    }
}
