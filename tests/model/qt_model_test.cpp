// Random operator sessions on the Qt host, through real mouse clicks, key
// presses and window-manager close requests on an X server, checked against
// the reference model after every event. The seed is printed;
// TARN_MODEL_SEED repeats a run, TARN_MODEL_GUI_SEQUENCES and
// TARN_MODEL_GUI_EVENTS change its size.

#include "forms/catalogue.hpp"
#include "qt_run.hpp"
#include "x_driver.hpp"

#include "host/look.hpp"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tarn;
using namespace tarn::model;
using namespace std::chrono_literals;

class ModelOnQtHost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        x_switch_off_key_repeat();
    }

    void randomSessionsFollowTheModel()
    {
        const std::uint64_t seed = run_seed();
        const int sequences = env_count("TARN_MODEL_GUI_SEQUENCES", 20);
        const int length = env_count("TARN_MODEL_GUI_EVENTS", 100);
        const GeneratorOptions options{.moves = true, .plain_text = true};
        std::printf("Qt host: seed %llu (TARN_MODEL_SEED=%llu repeats this run)\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
        std::fflush(stdout);

        QElapsedTimer clock;
        clock.start();
        Figures figures;
        int shrinks = 0;
        for (int i = 0; i < sequences; ++i) {
            GeneratedEvents source(sequence_seed(seed, i), length, options);
            auto failure = play_on_qt_host(source, figures);
            if (!failure)
                continue;
            std::vector<Event> events = std::move(source.events);
            const std::size_t generated = events.size();
            const std::string first = failure->what;
            // The events that led to it, in case a timing fault does not come
            // back when shrinking; none when it failed at start-up.
            const std::size_t to = std::min(failure->index + 1, events.size());
            const std::size_t from = to > 12 ? to - 12 : 0;
            const std::string last = describe(std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(from),
                                                                 events.begin() + static_cast<std::ptrdiff_t>(to)));
            // Every try replays on real windows, so the search has a time limit.
            const Replay replay = [](const std::vector<Event>& e) {
                ReplayedEvents again(e);
                Figures unused;
                return play_on_qt_host(again, unused);
            };
            shrinks = shrink(events, *failure, replay, 90s);
            std::string report = "seed ";
            report.append(std::to_string(seed))
                .append(", sequence ")
                .append(std::to_string(i))
                .append(": ")
                .append(first);
            report.append("\nat the end of:\n").append(last);
            report.append("shrunk from ").append(std::to_string(generated)).append(" events in ");
            report.append(std::to_string(shrinks)).append(" cuts to these, which fail with \"");
            report.append(failure->what).append("\":\n").append(describe(events));
            QFAIL(report.c_str());
        }
        std::printf("Qt host: %d sequences, %s; %d shrinks; %.1f s\n", sequences, figures.summary().c_str(), shrinks,
                    static_cast<double>(clock.elapsed()) / 1000.0);
    }

    // A keyboard that goes nowhere fails the run at once, with who holds
    // it: the run does not mend it. Last, so that the focus it takes away
    // cannot disturb the random sessions.
    void aKeyboardThatGoesNowhereFailsTheRun()
    {
        const ControlIndex user = find_control(forms::frmLogin, "txtUserName");
        const std::vector<Event> typing(3, Event{.kind = EventKind::Type, .control = user, .text = "ab"});
        ReplayedEvents replay(typing);
        Figures figures;
        const std::optional<Failure> failed = play_on_qt_host(replay, figures, [dropped = false](const Event&) mutable {
            if (!std::exchange(dropped, true))
                x_drop_input_focus();
        });
        QVERIFY(failed);
        QCOMPARE(failed->index, std::size_t{0});
        QVERIFY2(failed->what.find("reaches no window of ours") != std::string::npos, failed->what.c_str());
    }
};

QTEST_MAIN(ModelOnQtHost)
#include "qt_model_test.moc"
