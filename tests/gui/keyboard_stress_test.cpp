// Every key lands where the operator expects it, typed as a fast operator
// types: 50 ms after dismissing the wrong-password box (each of its four
// ways), 50 ms after a window is hidden and shown again, and 50 ms after a
// click that shows a window already open while it unloads the clicked one.
// Hundreds of rounds, through real X input, under every window manager.
// TARN_STRESS_ROUNDS sets the rounds of each test (default 400 in all).

#include "gui_session.hpp"
#include "modal_box.hpp"
#include "mouse_log.hpp"
#include "window_manager.hpp"
#include "x_input.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <cstdio>

using namespace tarn;
using namespace tarn::testing;

namespace {

constexpr int kTypistGapMs = 50;

// Lets go of the key that closed `box`, if one is still held, and types
// `text`, once the box is gone. This timer may fire while the box's own
// loop is still winding down, and in a Wayland session the tool that types
// is waited on with the event loop running: started there, it would hold
// the box's loop open, and the program's step after the box with it, until
// everything was typed, which no operator's typing can do.
void type_once_gone(const QPointer<QMessageBox>& box, const QString& held, const QString& text)
{
    if (box) {
        QTimer::singleShot(1, [box, held, text] { type_once_gone(box, held, text); });
        return;
    }
    if (!held.isEmpty())
        x_key_up(held);
    x_type(text);
}

int rounds(int share)
{
    const int total =
        qEnvironmentVariableIsSet("TARN_STRESS_ROUNDS") ? qEnvironmentVariableIntValue("TARN_STRESS_ROUNDS") : 400;
    return std::max(1, total * share / 100);
}

QString keycodes(const std::vector<int>& keys)
{
    QStringList names;
    for (const int k : keys)
        names << QString::number(k);
    return names.join(QStringLiteral(", "));
}

QPoint centre_of(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

QString name_of_window(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    const auto* form = dynamic_cast<const qt::FormWindow*>(w);
    if (!form)
        return w->windowTitle();
    const std::string_view name = name_of(form->description().Name);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

void report(const char* what, int done, const QElapsedTimer& clock)
{
    std::printf("keyboard stress under %s: %s: %d rounds in %.1f s\n", std::string(window_manager().name).c_str(), what,
                done, static_cast<double>(clock.elapsed()) / 1000.0);
    std::fflush(stdout);
}

} // namespace

class KeyboardStress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        x_switch_off_key_repeat();
    }

    // Wrong password, the box, dismissed one of its four ways, and the next
    // password typed 50 ms later: it must replace the rejected one whole.
    void theNextPasswordLandsAfterTheBox()
    {
        GuiSession s;
        qt::FormWindow* login = s.open(FormId::frmLogin);
        QVERIFY(login && x_keyboard_on(login));
        auto* password = static_cast<QLineEdit*>(s.control(FormId::frmLogin, "txtPassword"));
        QVERIFY(x_key("alt+p"));
        QTRY_VERIFY(password->hasFocus());
        QVERIFY(x_type("wrong0"));
        QTRY_COMPARE(password->text(), QString("wrong0"));

        const char* const ways[] = {"Return", "Escape", "space", "close box"};
        const int n = rounds(50);
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < n; ++round) {
            const QString way = QString::fromLatin1(ways[round % 4]);
            const QString next = QStringLiteral("wrong%1").arg(round + 1);
            bool dismissed = false;
            QString held;
            ModalBoxWatch watch([&](QMessageBox& box) {
                const QPointer<QMessageBox> up(&box);
                const auto gone = [&] { return !up || !up->isVisible(); };
                bool made = false;
                if (way == QLatin1String("close box")) {
                    // The manager acts on its close box once it has taken
                    // the box on and named it active.
                    QTRY_VERIFY(x_frame(up).has_value() && x_active_window() == up->winId());
                    made = again_until_seen([&] { return x_click_close_box(up); }, gone,
                                            DroppedInput::FirstCloseOfANewWindow);
                } else if (way == QLatin1String("space")) {
                    // A key reaches the box once the X server has its
                    // keyboard there. Space clicks OK on its release.
                    made = x_keyboard_on(up) && x_key(way);
                } else {
                    // Return and Escape close the box on their press, and a
                    // hand lets go of the key only after that. Pressed and
                    // let go at one instant, the key was now and then left
                    // held down in GNOME's Wayland session, and its next
                    // press taken for a repeat.
                    made = x_keyboard_on(up) && x_key_down(way);
                    held = way;
                }
                if (!made)
                    return;
                dismissed = true;
                QTimer::singleShot(kTypistGapMs, [up, held, next] { type_once_gone(up, held, next); });
            });
            QVERIFY(x_key("Return"));
            QTRY_VERIFY2(watch.seen(),
                         qPrintable(QStringLiteral("round %1: Return brought no box; the field holds \"%2\"; %3")
                                        .arg(round)
                                        .arg(password->text(), who_has_the_keyboard())));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 30000);
            QVERIFY2(dismissed && !watch.forced(),
                     qPrintable(QStringLiteral("round %1: the box was not dismissed by %2").arg(round).arg(way)));
            QTRY_VERIFY2(password->text() == next,
                         qPrintable(QStringLiteral("round %1, dismissed by %2: the field holds \"%3\", not \"%4\"; %5")
                                        .arg(round)
                                        .arg(way, password->text(), next, who_has_the_keyboard())));
            // Every key has been let go, so the server holds none down: a
            // key it held would swallow that key's next press.
            QTRY_VERIFY2(x_keys_held().empty(),
                         qPrintable(QStringLiteral("round %1, dismissed by %2: the X server holds keycodes %3 down")
                                        .arg(round)
                                        .arg(way, keycodes(x_keys_held()))));
        }
        report("wrong password, box, next password", n, clock);
    }

    // The active window hidden, shown again, and a key 50 ms later: it
    // lands in the field that had the focus.
    void aKeyLandsAfterAHideAndShow()
    {
        GuiSession s;
        QVERIFY(s.open(FormId::AlertSystem));
        qt::FormWindow* probes = s.open(FormId::frmProbes);
        QVERIFY(probes && x_keyboard_on(probes));
        auto* field = static_cast<QLineEdit*>(s.control(FormId::frmProbes, "Text1"));
        QTRY_VERIFY(field->hasFocus());

        const int n = rounds(20);
        QElapsedTimer clock;
        clock.start();
        QString expected;
        for (int round = 0; round < n; ++round) {
            // The window hidden is the active one as the manager sees it
            // too: a key handed on to it while the manager still had the
            // keyboard elsewhere lands before the manager has acted, and a
            // manager that acts late acts on the show, the hide and the
            // next show all at once.
            QTRY_VERIFY2_WITH_TIMEOUT(
                x_input_focus() == probes->winId() && x_active_window() == probes->winId(),
                qPrintable(QStringLiteral("round %1, before the hide: %2").arg(round).arg(who_has_the_keyboard())),
                15000);
            // No reaction hides and shows one window at once: the show
            // comes once the manager has let the hidden window go and given
            // the keyboard to another of ours, as it is when the operator's
            // click or key on it asks for a show. (fluxbox, on a loaded
            // machine, has taken five seconds to let go.)
            s.registry.hide(FormId::frmProbes);
            QTRY_VERIFY2_WITH_TIMEOUT(
                !probes->isVisible() && x_active_window() != probes->winId() &&
                    QWidget::find(x_input_focus()) != nullptr,
                qPrintable(QStringLiteral("round %1, after the hide: %2").arg(round).arg(who_has_the_keyboard())),
                15000);
            s.registry.show(FormId::frmProbes);
            QTest::qWait(kTypistGapMs);
            const char key = static_cast<char>('a' + round % 26);
            expected += QLatin1Char(key);
            QVERIFY(x_type(std::string(1, key)));
            QTRY_VERIFY2(field->text() == expected,
                         qPrintable(QStringLiteral("round %1: the field holds \"%2\", not \"%3\"; %4")
                                        .arg(round)
                                        .arg(field->text(), expected, who_has_the_keyboard())));
            if (expected.size() > 20) {
                field->clear();
                expected.clear();
            }
        }
        report("hide and show", n, clock);
    }

    void theShownWindowTakesTheNextKey_data()
    {
        QTest::addColumn<int>("open"); // already open, and to be shown again
        QTest::addColumn<int>("via");  // the window whose link opens the clicked one
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QString>("button");
        using F = FormId;
        QTest::newRow("Show") << int(F::frmProbes2) << int(F::AlertSystem) << "Probes" << int(F::frmProbes)
                              << "Command1";
        QTest::newRow("Trace Now") << int(F::frmTraceroute2) << int(F::AlertSystem) << "Traceroute"
                                   << int(F::frmTraceroute) << "Command1";
        QTest::newRow("Store") << int(F::frmStore) << int(F::frmAlert) << "Detail0" << int(F::frmDetail0) << "Command1";
    }

    // A window already open, a click on a link that opens another, a click
    // there that shows the open one again and unloads the clicked one, and
    // a key 50 ms later: it reaches the window shown.
    void theShownWindowTakesTheNextKey()
    {
        QFETCH(int, open);
        QFETCH(int, via);
        QFETCH(QString, link);
        QFETCH(int, clicked);
        QFETCH(QString, button);
        const auto target = static_cast<FormId>(open);
        const auto from = static_cast<FormId>(via);
        const auto middle = static_cast<FormId>(clicked);

        GuiSession s;
        QVERIFY(s.open(FormId::AlertSystem));
        if (from != FormId::AlertSystem)
            QVERIFY(s.open(from));
        qt::FormWindow* shown = s.open(target);
        QVERIFY(shown);

        const int n = rounds(10);
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < n; ++round) {
            const std::size_t clicks = s.tap.clicks.size();
            QVERIFY(placed(s.window(from)));
            QVERIFY(again_until_seen([&] { return x_click(s.control(from, link.toStdString())); },
                                     [&] { return s.tap.clicks.size() == clicks + 1; },
                                     DroppedInput::FirstClickOnANewWindow));
            QTRY_VERIFY2(s.tap.clicks.size() == clicks + 1,
                         qPrintable(QStringLiteral("round %1: the click on %2 did not arrive; on top there: %3")
                                        .arg(round)
                                        .arg(link)
                                        .arg(name_of_window(QApplication::topLevelAt(
                                            centre_of(s.control(from, link.toStdString())))))));
            qt::FormWindow* w = s.window(middle);
            QVERIFY(w);
            QTRY_VERIFY2(has_the_keyboard(w) && x_input_focus() == w->winId(),
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(who_has_the_keyboard())));
            MouseLog mouse;
            const bool clicked = again_until_seen([&] { return x_click(s.control(middle, button.toStdString())); },
                                                  [&] { return s.tap.clicks.size() == clicks + 2; },
                                                  DroppedInput::FirstClickOnANewWindow);
            if (!clicked)
                mouse.print(qPrintable(QStringLiteral("round %1: the mouse, from the click:").arg(round)));
            QVERIFY2(clicked,
                     qPrintable(QStringLiteral("round %1: the click on %2 reached it").arg(round).arg(button)));
            QVERIFY(s.registry.state(middle) == FormState::NotLoaded);
            KeyWitness witness;
            QTest::qWait(kTypistGapMs);
            QVERIFY(x_key("shift"));
            QTRY_VERIFY(witness.window);
            QVERIFY2(witness.window == shown,
                     qPrintable(QStringLiteral("round %1: the key reached %2; %3")
                                    .arg(round)
                                    .arg(name_of_window(witness.window), who_has_the_keyboard())));
            QTRY_VERIFY2(has_the_keyboard(shown),
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(who_has_the_keyboard())));
        }
        report(QTest::currentDataTag(), n, clock);
    }
};

QTEST_MAIN(KeyboardStress)
#include "keyboard_stress_test.moc"
