// Opening windows in one process: each of the 23 forms loaded and shown
// through the registry and the Qt host, against the same widgets written by
// hand (plain_forms), each timed from the call until the window is exposed
// and painted. The two take turns going first; figures are medians.
//
// usage: open_windows [--pairs N]   (default 20; 1 is a quick run)

#include "bench/plain_forms.hpp"
#include "forms/forms.hpp"
#include "host/form_window.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace tarn;

namespace {

struct NoPasswords final : PasswordVerifier {
    PasswordCheck check(std::string_view) override { return {}; }
};

void wait_painted(QWidget* w)
{
    while (!(w->windowHandle() && w->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// Lets the window manager finish with what was just closed, so it does not
// bill the next window.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    std::ranges::sort(v);
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class Bench {
public:
    // Milliseconds until painted.
    double host_open(FormId f)
    {
        QElapsedTimer t;
        t.start();
        registry_.show(f);
        wait_painted(host_.window(registry_.handle(f)));
        return t.nsecsElapsed() / 1e6;
    }
    void host_close(FormId f) { registry_.unload(f); }

    double plain_open(FormId f)
    {
        QElapsedTimer t;
        t.start();
        const bench::PlainForm form = bench::build_plain_form(forms::description(f));
        bench::show_plain_form(form);
        wait_painted(form.window);
        const double ms = t.nsecsElapsed() / 1e6;
        plain_.push_back(form.window);
        return ms;
    }
    void plain_close()
    {
        for (QWidget* w : plain_)
            delete w;
        plain_.clear();
    }

private:
    qt::QtWindowHost host_;
    NoPasswords passwords_;
    FormRegistry registry_{host_, passwords_, forms::registry_config()};
    std::vector<QWidget*> plain_;
};

} // namespace

int main(int argc, char** argv)
{
    int pairs = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--pairs") == 0)
            pairs = std::max(1, std::atoi(argv[i + 1]));

    QApplication app(argc, argv);
    // The look is the application's, set once before anything is measured,
    // and the same for both.
    qt::install_look();
    Bench bench;

    std::vector<std::vector<double>> host_ms(kFormCount), plain_ms(kFormCount), ratios(kFormCount);
    std::vector<double> host_all, plain_all, all_ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        for (std::size_t i = 0; i < kFormCount; ++i) {
            const auto f = static_cast<FormId>(i);
            double h = 0, p = 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + pair + static_cast<int>(i)) % 2 == 0) {
                    h = bench.host_open(f);
                    bench.host_close(f);
                } else {
                    p = bench.plain_open(f);
                    bench.plain_close();
                }
                settle();
            }
            host_ms[i].push_back(h);
            plain_ms[i].push_back(p);
            ratios[i].push_back(h / p);
        }
        double h = 0, p = 0;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + pair) % 2 == 0) {
                for (std::size_t i = 0; i < kFormCount; ++i)
                    h += bench.host_open(static_cast<FormId>(i));
                for (std::size_t i = 0; i < kFormCount; ++i)
                    bench.host_close(static_cast<FormId>(i));
            } else {
                for (std::size_t i = 0; i < kFormCount; ++i)
                    p += bench.plain_open(static_cast<FormId>(i));
                bench.plain_close();
            }
            settle();
        }
        host_all.push_back(h);
        plain_all.push_back(p);
        all_ratios.push_back(h / p);
    }

    std::printf("%-16s %9s %9s %7s\n", "window", "host ms", "plain ms", "ratio");
    std::size_t slowest = 0;
    for (std::size_t i = 0; i < kFormCount; ++i) {
        std::printf("%-16s %9.2f %9.2f %7.3f\n", std::string(name_of(static_cast<FormId>(i))).c_str(),
                    median(host_ms[i]), median(plain_ms[i]), median(ratios[i]));
        if (median(host_ms[i]) > median(host_ms[slowest]))
            slowest = i;
    }
    std::printf("%-16s %9.2f %9.2f %7.3f\n", "all 23 in turn", median(host_all), median(plain_all), median(all_ratios));
    std::printf("slowest window: %s, %.2f ms (ratio %.3f); %d pairs\n",
                std::string(name_of(static_cast<FormId>(slowest))).c_str(), median(host_ms[slowest]),
                median(ratios[slowest]), pairs);
    return 0;
}
