// What the window manager does with our windows: places kept across hide
// and show, the window a click shows being the one with the keyboard, the
// centred frame, and the links reached by keyboard. Run under every window
// manager of scripts/window-managers.sh.

#include "gui_session.hpp"
#include "mouse_log.hpp"
#include "window_manager.hpp"
#include "x_input.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>

using namespace tarn;
using namespace tarn::testing;

namespace {

QString form_name(FormId f)
{
    const std::string_view name = name_of(f);
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Opens the console and the probe window over it, and puts the focus in the
// probe window's second field once that window has the keyboard.
bool probes_over_console(GuiSession& s, QLineEdit*& field)
{
    qt::FormWindow* console = s.open(FormId::AlertSystem);
    qt::FormWindow* probes = s.open(FormId::frmProbes);
    if (!console || !probes || !QTest::qWaitFor([probes] { return has_the_keyboard(probes); }, 5000))
        return false;
    field = static_cast<QLineEdit*>(s.control(FormId::frmProbes, "Text2"));
    field->setFocus(Qt::TabFocusReason);
    return true;
}

// The window manager has let go of a hidden window once it no longer marks
// it as a normal, managed one.
bool withdrawn(const QWidget* w) { return !x_property(w, "WM_STATE").contains(QLatin1String("Normal")); }

bool unmapped(const QWidget* w)
{
    return x_tool_output(QStringLiteral("xwininfo"), {"-id", QString::number(w->winId())})
        .contains(QLatin1String("IsUnMapped"));
}

// What the X server says of a top-level window: its WM_STATE, its map
// state and its parent (the manager's frame, or the root once the manager
// has let it go).
QString x_window_state(const QWidget* w)
{
    const QString id = QString::number(w->winId());
    const QString tree = x_tool_output(QStringLiteral("xwininfo"), {"-id", id, "-tree"});
    const QString info = x_tool_output(QStringLiteral("xwininfo"), {"-id", id});
    const auto line_with = [](const QString& text, const QString& key) {
        for (const QString& l : text.split('\n'))
            if (l.contains(key))
                return l.trimmed();
        return QString();
    };
    return QStringLiteral("%1; %2; %3")
        .arg(x_property(w, "WM_STATE").simplified(), line_with(info, QStringLiteral("Map State")),
             line_with(tree, QStringLiteral("Parent window id")));
}

// One operator action: a click on a control of a form.
struct Road {
    std::vector<FormId> open_first; // shown in this order before the click
    FormId form;
    const char* control;
    FormId shows;
};

// F6 into the links, Tab forward until `link` has the focus, Enter; the
// links go round in reading order, so within one round.
bool follow_link_by_keyboard(GuiSession& s, FormId form, const QString& link)
{
    const FormDescription& d = forms::description(form);
    if (!x_key("F6"))
        return false;
    QWidget* target = s.control(form, link.toStdString());
    const auto on_a_link = [&d] {
        const QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return false;
        const ControlIndex i = find_control(d, focused->objectName().toStdString());
        return i != kNoControl && is_link(d.Controls[i]);
    };
    QWidget* before = nullptr;
    for (std::size_t step = 0; step < in_tab_order(d, is_link).size(); ++step) {
        if (!QTest::qWaitFor([&] { return on_a_link() && QApplication::focusWidget() != before; }))
            return false;
        if (QApplication::focusWidget() == target)
            return x_key("Return");
        before = QApplication::focusWidget();
        if (!x_key("Tab"))
            return false;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(tarn::testing::LateOffer)

class Desktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qt::install_look(); }

    void aWindowComesBackWhereItWasLeft_data() { add_form_rows(); }

    // Moved by its title bar, then hidden and shown ten times: the client
    // area stays on the pixel where the operator left it.
    void aWindowComesBackWhereItWasLeft()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        GuiSession s;
        qt::FormWindow* w = s.open(id);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY2_WITH_TIMEOUT(x_frame(w).has_value(), "the window manager framed the window", 20000);

        // Towards the middle of the screen, so no manager has a reason to
        // pull it back.
        const QPoint start = x_client_origin(w);
        const QPoint middle = w->screen()->geometry().center();
        const QPoint by(w->geometry().center().x() < middle.x() ? 24 : -24,
                        w->geometry().center().y() < middle.y() ? 16 : -16);
        // The drag ends where the manager lets the window go (some snap or
        // resist), wherever it settles; a loaded manager may take its time.
        QVERIFY(again_until_seen([&] { return x_drag_by_title_bar(w, by); },
                                 [&] { return x_client_origin(w) != start; }, DroppedInput::DragOfANewWindow));
        // The move is over once the manager has let go of the pointer (a
        // loaded one may still be working through the drag's motion), the
        // place holds and the toolkit has been told of it.
        QPoint left;
        bool held = false;
        QTRY_VERIFY2(
            [&] {
                held = x_pointer_grabbed_elsewhere();
                const QPoint now = x_client_origin(w);
                return std::exchange(left, now) == now && !held && w->geometry().topLeft() == now;
            }(),
            qPrintable(QStringLiteral("from (%1, %2) the X server has it at (%3, %4), the toolkit at (%5, %6)%7")
                           .arg(start.x())
                           .arg(start.y())
                           .arg(left.x())
                           .arg(left.y())
                           .arg(w->geometry().x())
                           .arg(w->geometry().y())
                           .arg(held ? QStringLiteral("; the manager holds the pointer") : QString())));

        for (int round = 1; round <= 10; ++round) {
            s.registry.hide(id);
            QTRY_VERIFY(withdrawn(w));
            s.registry.show(id);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTRY_VERIFY2(!withdrawn(w), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(x_window_state(w))));
            // A manager may mark the window normal before it has finished
            // framing it (kwin reparents and then moves the client), so the
            // place is read until it settles, never once.
            QPoint at;
            QTRY_VERIFY2((at = x_client_origin(w)) == left,
                         qPrintable(QStringLiteral("round %1: at (%2, %3), left at (%4, %5)")
                                        .arg(round)
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(left.x())
                                        .arg(left.y())));
        }
        QTRY_COMPARE(w->geometry().topLeft(), left);
    }

    // The operator's own road: "Review Pending Rules" on the console, then
    // "Cancel" in the list, five times. Each time the list comes back on
    // the pixel where it was left, under managers that read a requested
    // position as the client's and under those that read it as the
    // frame's.
    void aWindowHiddenByItsButtonComesBackWhereItWasLeft()
    {
        GuiSession s;
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        QVERIFY(console);
        QTRY_VERIFY(has_the_keyboard(console));
        QWidget* link = s.control(FormId::AlertSystem, "Rules");
        const auto open_the_list = [&](std::size_t clicks_before) {
            return again_until_seen([&] { return x_click(link); }, [&] { return s.tap.clicks.size() > clicks_before; },
                                    DroppedInput::FirstClickOnANewWindow);
        };
        QVERIFY(open_the_list(0));
        qt::FormWindow* rules = s.window(FormId::frmRules);
        QVERIFY(rules && QTest::qWaitForWindowExposed(rules));
        QTRY_VERIFY2_WITH_TIMEOUT(x_frame(rules).has_value(), "the window manager framed the window", 20000);
        QTRY_VERIFY(has_the_keyboard(rules) && placed(rules));
        QWidget* cancel = s.control(FormId::frmRules, "Command3");

        QStringList seen;
        for (int round = 1; round <= 5; ++round) {
            const QPoint left = x_client_origin(rules);
            QVERIFY(again_until_seen([&] { return x_click(cancel); },
                                     [&] { return s.registry.state(FormId::frmRules) == FormState::Hidden; },
                                     DroppedInput::FirstClickOnANewWindow));
            QTRY_VERIFY(withdrawn(rules));
            QTRY_VERIFY(has_the_keyboard(console));
            QVERIFY(open_the_list(s.tap.clicks.size()));
            QVERIFY(QTest::qWaitForWindowExposed(rules));
            QTRY_VERIFY2(!withdrawn(rules), qPrintable(x_window_state(rules)));
            // Read until it settles: a manager may frame the window before
            // it moves it.
            QPoint at;
            QTRY_VERIFY2((at = x_client_origin(rules)) == left,
                         qPrintable(QStringLiteral("round %1: at (%2, %3), left at (%4, %5); before: %6")
                                        .arg(round)
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(left.x())
                                        .arg(left.y())
                                        .arg(seen.join(QStringLiteral(", ")))));
            seen << QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y());
            QTRY_VERIFY(has_the_keyboard(rules) && placed(rules));
        }
    }

    // A hidden window that something maps again (a manager still working
    // through its last show, or another client) goes off the screen again,
    // and its next show is an ordinary one.
    void aHiddenWindowStaysHiddenWhoeverMapsIt()
    {
        GuiSession s;
        qt::FormWindow* w = s.open(FormId::frmTraceroute);
        QVERIFY(w);
        QTRY_VERIFY(!withdrawn(w));
        s.registry.hide(FormId::frmTraceroute);
        QTRY_VERIFY(withdrawn(w) && unmapped(w));

        QVERIFY(x_map_as_another_client(w->winId()));
        // A manager answers map requests in their order: once it has shown
        // a window asked for after, it has answered this one.
        qt::FormWindow* after = s.open(FormId::frmDeamon);
        QVERIFY(after);
        QTRY_VERIFY(!withdrawn(after) && !unmapped(after));
        QTRY_VERIFY2(withdrawn(w) && unmapped(w), qPrintable(x_window_state(w)));
        QVERIFY(!w->isVisible());

        s.registry.show(FormId::frmTraceroute);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY2(!withdrawn(w) && !unmapped(w), qPrintable(x_window_state(w)));
    }

    void theShownWindowHasTheKeyboard_data()
    {
        using F = FormId;
        QTest::addColumn<Road>("road");
        const std::pair<const char*, F> console_links[] = {
            {"Deamon", F::frmDeamon},         {"Acks", F::frmAcks},   {"Rules", F::frmRules},
            {"Escalation", F::frmEscalation}, {"Alert", F::frmAlert}, {"Traceroute", F::frmTraceroute},
            {"Probes", F::frmProbes},
        };
        for (const auto& [link, target] : console_links)
            QTest::newRow(qPrintable(QStringLiteral("console link %1").arg(link)))
                << Road{{F::AlertSystem}, F::AlertSystem, link, target};
        const std::pair<const char*, F> alert_links[] = {
            {"Message0", F::frmMessage0}, {"Message1", F::frmMessage1}, {"Message2", F::frmMessage2},
            {"Detail0", F::frmDetail0},   {"Detail1", F::frmDetail1},   {"Detail2", F::frmDetail2},
        };
        for (const auto& [link, target] : alert_links)
            QTest::newRow(qPrintable(QStringLiteral("alert link %1").arg(link)))
                << Road{{F::AlertSystem, F::frmAlert}, F::frmAlert, link, target};

        QTest::newRow("Details") << Road{{F::AlertSystem, F::frmMessage0}, F::frmMessage0, "Command1", F::frmDetail0};
        QTest::newRow("View Message") << Road{
            {F::AlertSystem, F::frmDetail1}, F::frmDetail1, "Command3", F::frmMessage1};
        // "Store", "Show" and "Trace Now" close the window that was clicked;
        // each is also tried with the window it shows already open.
        QTest::newRow("Store") << Road{
            {F::AlertSystem, F::frmMessage2, F::frmDetail2}, F::frmDetail2, "Command1", F::frmStore};
        QTest::newRow("Store, notice open") << Road{
            {F::AlertSystem, F::frmStore, F::frmMessage0, F::frmDetail0}, F::frmDetail0, "Command1", F::frmStore};
        QTest::newRow("Show") << Road{{F::AlertSystem, F::frmProbes}, F::frmProbes, "Command1", F::frmProbes2};
        QTest::newRow("Show, results open")
            << Road{{F::AlertSystem, F::frmProbes2, F::frmProbes}, F::frmProbes, "Command1", F::frmProbes2};
        QTest::newRow("Trace Now") << Road{
            {F::AlertSystem, F::frmTraceroute}, F::frmTraceroute, "Command1", F::frmTraceroute2};
        QTest::newRow("Trace Now, results open") << Road{
            {F::AlertSystem, F::frmTraceroute2, F::frmTraceroute}, F::frmTraceroute, "Command1", F::frmTraceroute2};
        QTest::newRow("Commit") << Road{{F::AlertSystem, F::frmRules}, F::frmRules, "Command1", F::frmCommitQues};
        QTest::newRow("Delete") << Road{{F::AlertSystem, F::frmRules}, F::frmRules, "Command2", F::frmDeleteQues};
        QTest::newRow("Yes to commit") << Road{
            {F::AlertSystem, F::frmRules, F::frmCommitQues}, F::frmCommitQues, "Command1", F::frmCommit};
        QTest::newRow("Yes to delete") << Road{
            {F::AlertSystem, F::frmRules, F::frmDeleteQues}, F::frmDeleteQues, "Command1", F::frmDelete};
        QTest::newRow("Exit") << Road{{F::AlertSystem}, F::AlertSystem, "Command1", F::frmExitQues};
    }

    // The window a click shows is the active one with the keyboard, also when
    // the same click closes the window that was clicked.
    void theShownWindowHasTheKeyboard()
    {
        QFETCH(Road, road);
        GuiSession s;
        for (FormId f : road.open_first)
            QVERIFY(s.open(f));
        qt::FormWindow* clicked = s.window(road.form);
        QVERIFY(QTest::qWaitForWindowActive(clicked));
        QTRY_VERIFY2(has_the_keyboard(clicked), qPrintable(who_has_the_keyboard()));

        const auto clicked_once = [&] { return !s.tap.clicks.empty(); };
        MouseLog mouse;
        const bool clicked_it = again_until_seen([&] { return x_click(s.control(road.form, road.control)); },
                                                 clicked_once, DroppedInput::FirstClickOnANewWindow);
        if (!clicked_it)
            mouse.print("the mouse, from the click:");
        QVERIFY2(clicked_it, "the click reached the control");
        QCOMPARE(s.tap.clicks.size(), 1u);
        QVERIFY(s.registry.state(road.shows) == FormState::Visible);
        qt::FormWindow* shown = s.window(road.shows);
        QTRY_VERIFY2(
            has_the_keyboard(shown),
            qPrintable(
                QStringLiteral("%1 should have the keyboard; %2").arg(form_name(road.shows), who_has_the_keyboard())));
        // A window manager that hands the keyboard on when the clicked
        // window goes does so at once: the next key must still land here.
        KeyWitness witness;
        QVERIFY(x_key("shift"));
        QTRY_VERIFY(witness.window);
        QVERIFY2(
            witness.window == shown && has_the_keyboard(shown),
            qPrintable(QStringLiteral("%1 lost the keyboard; %2").arg(form_name(road.shows), who_has_the_keyboard())));
    }

    // A window activated and at once deactivated again (a manager passing
    // through it, an operator clicking quickly) keeps the selection in its
    // focused field: typing there on return replaces the text.
    void aFieldKeepsItsSelectionThroughAMomentaryActivation()
    {
        GuiSession s;
        QLineEdit* field = nullptr;
        QVERIFY(probes_over_console(s, field));
        field->setText(QStringLiteral("G2"));
        field->selectAll();
        qt::FormWindow* console = s.window(FormId::AlertSystem);
        qt::FormWindow* probes = s.window(FormId::frmProbes);

        // The toolkit's own order of events, with nothing from the X server
        // in between.
        QApplication::setActiveWindow(console);
        QApplication::setActiveWindow(probes);
        QApplication::setActiveWindow(console);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCOMPARE(field->selectedText(), QStringLiteral("G2"));
        QCOMPARE(probes->focusWidget(), field);
    }

    void aHiddenWindowOfferedTheKeyboardKeepsItsFocusedField_data()
    {
        QTest::addColumn<LateOffer>("offer");
        QTest::newRow("focus event") << LateOffer::FocusEvent;
        QTest::newRow("activation request") << LateOffer::ActivationRequest;
    }

    // An activation acted on only after the window has been hidden again
    // reaches it late: the window stays inactive and keeps the field that
    // had the focus for when it comes back.
    void aHiddenWindowOfferedTheKeyboardKeepsItsFocusedField()
    {
        QFETCH(LateOffer, offer);
        GuiSession s;
        QLineEdit* field = nullptr;
        QVERIFY(probes_over_console(s, field));
        qt::FormWindow* probes = s.window(FormId::frmProbes);
        s.registry.hide(FormId::frmProbes);
        // Once the manager has given the keyboard on, the offer comes late.
        QTRY_VERIFY(has_the_keyboard(s.window(FormId::AlertSystem)));
        QVERIFY(x_offer_the_keyboard_late(probes->winId(), offer));
        QVERIFY(QApplication::activeWindow() != probes);
        QCOMPARE(probes->focusWidget(), field);
    }

    // A reaction that shows one window and hides the one holding the
    // keyboard leaves the hide waiting until the manager has moved the
    // keyboard. Shown again before then (the rules window, by the next
    // press on the console after "Yes" was pressed through the
    // accessibility interface), the window is hidden and then shown, in
    // the order asked, and ends on the screen.
    void aWindowShownAgainWhileItsHideWaitsComesBack()
    {
        GuiSession s;
        QVERIFY(s.open(FormId::AlertSystem));
        qt::FormWindow* rules = s.open(FormId::frmRules);
        QVERIFY(rules);
        QTRY_VERIFY(has_the_keyboard(rules) && x_input_focus() == rules->winId() && !s.host.steps_waiting());
        {
            const ManagerStopped manager;
            if (!manager.stopped())
                QSKIP("the window manager cannot be held back here");
            s.registry.show(FormId::frmCommit);
            s.registry.hide(FormId::frmRules);
            QVERIFY2(rules->isVisible(), "the hide did not wait for the manager");
            s.registry.show(FormId::frmRules);
        }
        // Which of the two activations the manager acts on last is its own
        // business, so where the keyboard ends is not checked.
        qt::FormWindow* commit = s.window(FormId::frmCommit);
        QTRY_VERIFY_WITH_TIMEOUT(!s.host.steps_waiting(), 5000);
        QVERIFY(rules->isVisible());
        QVERIFY(s.registry.state(FormId::frmRules) == FormState::Visible);
        QVERIFY(commit->isVisible());
        QTRY_VERIFY2(
            !unmapped(rules) && !unmapped(commit),
            qPrintable(QStringLiteral("rules: %1\ncommit: %2").arg(x_window_state(rules), x_window_state(commit))));
    }

    void everyLinkIsReachableByKeyboard_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("opens");
        for (const FormId f : {FormId::AlertSystem, FormId::frmAlert}) {
            for (const ControlDescription& c : forms::description(f).Controls) {
                if (c.Click.empty() || c.Kind != ControlKind::Label)
                    continue;
                const QString link = QString::fromUtf8(c.Name.data(), qsizetype(c.Name.size()));
                QTest::newRow(qPrintable(form_name(f) + ' ' + link)) << int(f) << link << int(c.Click.front().form);
            }
        }
    }

    // F6, then Tab to the link, then Enter: every window a link opens is
    // reached from the console without the mouse.
    void everyLinkIsReachableByKeyboard()
    {
        QFETCH(int, form);
        QFETCH(QString, link);
        QFETCH(int, opens);
        GuiSession s;
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        QVERIFY(console);
        QTRY_VERIFY(has_the_keyboard(console));
        if (static_cast<FormId>(form) == FormId::frmAlert) {
            QVERIFY(follow_link_by_keyboard(s, FormId::AlertSystem, "Alert"));
            QTRY_VERIFY(has_the_keyboard(s.window(FormId::frmAlert)));
        }
        QVERIFY(follow_link_by_keyboard(s, static_cast<FormId>(form), link));
        QTRY_VERIFY(s.registry.state(static_cast<FormId>(opens)) == FormState::Visible);
        QTRY_VERIFY2(has_the_keyboard(s.window(static_cast<FormId>(opens))), qPrintable(who_has_the_keyboard()));
    }

    // The route is a second way in: the described first focus, Tab order
    // and focus return do not change, and Escape in the links only leaves
    // them.
    void theLinkRouteLeavesTheFocusOrderAlone()
    {
        GuiSession s;
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        QVERIFY(console);
        QTRY_VERIFY(has_the_keyboard(console));
        QWidget* exit = s.control(FormId::AlertSystem, "Command1");
        QTRY_COMPARE(QApplication::focusWidget(), exit);

        QVERIFY(x_key("F6"));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != exit);
        QWidget* first_link = QApplication::focusWidget();
        QCOMPARE(first_link->accessibleDescription().isEmpty(), false);
        QVERIFY(x_key("Escape"));
        QTRY_COMPARE(QApplication::focusWidget(), exit);
        QVERIFY(s.registry.state(FormId::frmExitQues) == FormState::NotLoaded);

        QVERIFY(x_key("F6"));
        QTRY_COMPARE(QApplication::focusWidget(), first_link);
        QVERIFY(x_key("Down"));
        QTRY_VERIFY(QApplication::focusWidget() != first_link);
        QVERIFY(x_key("F6"));
        QTRY_COMPARE(QApplication::focusWidget(), exit);
        QVERIFY(x_key("Tab"));
        QTRY_COMPARE(QApplication::focusWidget(), exit); // the only control in the focus order

        // Hidden while in the links, it comes back on the described control.
        QVERIFY(x_key("F6"));
        QTRY_COMPARE(QApplication::focusWidget(), first_link);
        s.registry.hide(FormId::AlertSystem);
        QTRY_VERIFY(withdrawn(console));
        s.registry.show(FormId::AlertSystem);
        QVERIFY(QTest::qWaitForWindowExposed(console));
        QCOMPARE(console->focusWidget(), exit);
    }
};

QTEST_MAIN(Desktop)
#include "desktop_test.moc"
