// All 23 windows opened and closed five hundred times in one process: nothing
// may pile up. The live widget count must come back to where it started,
// and resident memory at the end must stay within 10% of what it was after
// the first round (which pays for the toolkit's one-time caches).

#include "gui_session.hpp"

#include <QApplication>
#include <QFile>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

using namespace tarn;
using namespace tarn::testing;

namespace {

// Under a sanitizer the allocator keeps freed memory in quarantine, so
// resident memory says nothing about leaks there (the leak checker does),
// and each round is many times slower.
#ifdef TARN_UNDER_SANITIZER
constexpr bool kMemoryIsMeaningful = false;
constexpr int kDefaultRounds = 25;
#else
constexpr bool kMemoryIsMeaningful = true;
// Enough for a leak of a few widgets or style entries per round to show
// well past the 10% bound; TARN_SOAK_ROUNDS asks for more.
constexpr int kDefaultRounds = 500;
#endif

int rounds()
{
    const char* env = std::getenv("TARN_SOAK_ROUNDS");
    return env && std::atoi(env) > 0 ? std::atoi(env) : kDefaultRounds;
}

// VmRSS from /proc/self/status, in KiB.
long resident_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Qt makes a desktop widget for a screen when it first needs one and keeps
// it for the life of the application, so it is not counted.
QList<QWidget*> live_widgets()
{
    QList<QWidget*> out = QApplication::allWidgets();
    out.removeIf([](const QWidget* w) { return w->windowType() == Qt::Desktop; });
    return out;
}

int live_windows()
{
    const QWindowList all = QGuiApplication::allWindows();
    return static_cast<int>(std::ranges::count_if(all, [](const QWindow* w) { return w->type() != Qt::Desktop; }));
}

// Windows unloaded during a round are deleted by the event loop.
int live_widgets_after_deferred_deletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(live_widgets().size());
}

// What is alive, to say what was left behind.
QStringList widget_names()
{
    QStringList names;
    for (const QWidget* w : live_widgets())
        names << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                     (w->isWindow() ? w->windowTitle() : w->objectName());
    return names;
}

} // namespace

class Soak : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qt::install_look(); }

    void everyWindowOpenedAndClosedManyTimes()
    {
        GuiSession s;
        const int total = rounds();
        const int widgets_at_start = live_widgets_after_deferred_deletes();
        const int windows_at_start = live_windows();
        long resident_after_first = 0;
        int widgets_when_open = 0;

        for (int round = 1; round <= total; ++round) {
            for (std::size_t i = 0; i < kFormCount; ++i)
                s.registry.show(static_cast<FormId>(i));
            QCOMPARE(s.registry.loaded_count(), static_cast<int>(kFormCount));
            // On screen for real: the last window shown is mapped and drawn
            // before everything goes again.
            QVERIFY(QTest::qWaitForWindowExposed(s.window(FormId::frmExitQues)));
            widgets_when_open = static_cast<int>(live_widgets().size());
            for (std::size_t i = kFormCount; i-- > 0;)
                s.registry.unload(static_cast<FormId>(i));
            QCOMPARE(s.registry.loaded_count(), 0);
            const int widgets_now = live_widgets_after_deferred_deletes();
            if (widgets_now != widgets_at_start)
                QFAIL(qPrintable(QStringLiteral("round %1: %2 live widgets, %3 at the start: %4")
                                     .arg(round)
                                     .arg(widgets_now)
                                     .arg(widgets_at_start)
                                     .arg(widget_names().join(QStringLiteral(", ")))));
            if (round == 1)
                resident_after_first = resident_kib();
        }

        const long resident_at_end = resident_kib();
        const double growth = 100.0 * static_cast<double>(resident_at_end - resident_after_first) /
                              static_cast<double>(resident_after_first);
        qInfo("soak: %d rounds of %zu windows; live widgets %d at the start, %d with all open, %d at the end; "
              "top-level windows %d at the start, %d at the end; resident memory %ld KiB after round 1, "
              "%ld KiB at the end (%+.1f%%)",
              total, kFormCount, widgets_at_start, widgets_when_open, live_widgets_after_deferred_deletes(),
              windows_at_start, live_windows(), resident_after_first, resident_at_end, growth);
        QCOMPARE(live_windows(), windows_at_start);
        if (kMemoryIsMeaningful) {
            QVERIFY2(resident_at_end <= resident_after_first * 11 / 10,
                     "resident memory grew by more than 10% after the first round");
        } else {
            qInfo("soak: the memory bound is not checked under a sanitizer; its leak checker covers leaks");
        }
    }
};

QTEST_MAIN(Soak)
#include "soak_test.moc"
