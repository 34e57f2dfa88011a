// Every window and control as its description places it, on a real X
// server with a window manager.

#include "gui_session.hpp"
#include "host/placement.hpp"
#include "mouse_log.hpp"
#include "window_manager.hpp"
#include "x_input.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using namespace tarn;
using namespace tarn::testing;

namespace {

// Twips at the screen's logical resolution, to the nearest pixel, worked
// out here rather than with the host's own conversion: at 96 dots per inch
// every length is a whole number of pixels, and only another resolution
// tells rounding from cutting off.
int pixels(Twips t)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return static_cast<int>(std::lround(t.value * dpi / 1440.0));
}
QPoint pixels(Twips x, Twips y) { return {pixels(x), pixels(y)}; }

QRect expected_box(const ControlDescription& c, const QWidget* w)
{
    if (c.Kind == ControlKind::Line)
        return QRect(pixels(c.X1, c.Y1), pixels(c.X2, c.Y2)).normalized();
    if (c.Kind == ControlKind::Image)
        return QRect(pixels(c.Left, c.Top), static_cast<const QLabel*>(w)->pixmap().deviceIndependentSize().toSize());
    return {pixels(c.Left, c.Top), QSize(pixels(c.Width), pixels(c.Height))};
}

// Motif hint bits: functions word, minimise and maximise.
constexpr unsigned kMwmFuncMinimize = 8, kMwmFuncMaximize = 16;

unsigned motif_functions(const QWidget* w)
{
    // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, ..."
    const QString line = x_property(w, "_MOTIF_WM_HINTS");
    const QStringList words = line.section('=', 1).split(',', Qt::SkipEmptyParts);
    return words.size() > 1 ? words[1].trimmed().toUInt(nullptr, 16) : 0xFFFFFFFFu;
}

// The controls the host reported clicks on, by name.
QString clicked_names(const GuiSession& s)
{
    QStringList names;
    for (const auto& [form, control] : s.tap.clicks) {
        const std::string_view name = forms::description(form).Controls[control].Name;
        names << QString::fromUtf8(name.data(), qsizetype(name.size()));
    }
    return names.join(QStringLiteral(", "));
}

// Where the keyboard and the window are, as the toolkit, the X server and
// the manager each see it, for a failure's message.
QString where_the_keyboard_is(const QWidget* w)
{
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("%1; '%2' (0x%3) is at %4 for the toolkit, at %5 for the server")
        .arg(who_has_the_keyboard(), w->windowTitle())
        .arg(w->winId(), 0, 16)
        .arg(rect(w->geometry()), rect(x_client_rect(w)));
}

} // namespace

class WindowGeometry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        // The run at another resolution says which it set up, so that it
        // cannot pass at 96 unnoticed.
        if (const QByteArray dpi = qgetenv("TARN_LOGICAL_DPI"); !dpi.isEmpty()) {
            QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), dpi.toDouble());
            QCOMPARE(qApp->devicePixelRatio(), 1.0);
        }
    }

    void everyWindowMatchesItsDescription_data() { add_form_rows(); }

    void everyWindowMatchesItsDescription()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        const FormDescription& d = forms::description(id);
        GuiSession s;
        qt::FormWindow* w = s.open(id);
        QVERIFY(w);

        QCOMPARE(w->windowTitle(), QString::fromUtf8(d.Caption.data(), d.Caption.size()));
        const QSize client(pixels(d.ClientWidth), pixels(d.ClientHeight));
        QCOMPARE(w->size(), client);
        if (d.StartUpPosition == StartUpPlacement::Manual) {
            const QPoint described = pixels(d.ClientLeft, d.ClientTop);
            // The first window may wait on a manager that is still starting.
            QTRY_VERIFY2_WITH_TIMEOUT(x_frame(w).has_value(), "the window manager framed the window", 20000);
            QTRY_COMPARE(w->geometry().x(), described.x());
            const int title_bar = x_client_origin(w).y() - x_frame(w)->top();
            if (window_manager().keeps_title_bar_on_screen && described.y() < title_bar)
                QTRY_COMPARE(x_frame(w)->top(), w->screen()->geometry().top());
            else
                QTRY_COMPARE(w->geometry().top(), described.y());
        } else {
            const QRect screen = w->screen()->geometry();
            QTRY_VERIFY2_WITH_TIMEOUT(x_frame(w).has_value(), "the window manager framed the window", 20000);
            QTRY_VERIFY2((x_frame(w)->center() - screen.center()).manhattanLength() <= 2,
                         "a centred window's frame sits in the middle of the screen");
        }
        if (d.BorderStyle == FormBorderStyle::FixedDialog) {
            QCOMPARE(w->minimumSize(), client);
            QCOMPARE(w->maximumSize(), client);
        } else {
            QVERIFY(w->maximumSize().width() > client.width());
        }

        const unsigned functions = motif_functions(w);
        QVERIFY2(!(functions & kMwmFuncMaximize), "no window offers a maximise box");
        QCOMPARE(bool(functions & kMwmFuncMinimize), d.MinButton);
        QCOMPARE(x_property(w, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"), !d.ShowInTaskbar);

        for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
            const ControlDescription& c = d.Controls[i];
            QWidget* cw = w->control(i);
            QVERIFY(cw);
            const QString where =
                QStringLiteral("%1 control %2").arg(form).arg(QString::fromUtf8(c.Name.data(), c.Name.size()));
            QVERIFY2(cw->geometry() == expected_box(c, cw), qPrintable(where));
            const QString caption = QString::fromUtf8(c.Caption.data(), c.Caption.size());
            if (auto* label = qobject_cast<QLabel*>(cw); label && c.Kind == ControlKind::Label)
                QCOMPARE(label->text(), caption);
            if (auto* button = qobject_cast<QAbstractButton*>(cw))
                QCOMPARE(button->text(), caption);
            // Children of a panel sit inside its border.
            QWidget* container = c.Container.empty() ? w : w->control(find_control(d, c.Container));
            QVERIFY2(c.Container.empty() ? cw->parentWidget() == w : cw->parentWidget()->parentWidget() == container,
                     qPrintable(where));
            if (!c.Container.empty())
                QCOMPARE(cw->parentWidget()->geometry(), static_cast<QFrame*>(container)->contentsRect());
        }
    }

    // Earlier in the list is drawn above later.
    void stackingFollowsTheListOrder()
    {
        for (const FormDescription* d : forms::all()) {
            GuiSession s;
            s.registry.hide(d->Name); // realised, never shown
            qt::FormWindow* w = s.window(d->Name);
            for (ControlIndex i = 0; i < d->Controls.size(); ++i) {
                for (ControlIndex j = i + 1; j < d->Controls.size(); ++j) {
                    QWidget* a = w->control(i);
                    QWidget* b = w->control(j);
                    if (a->parentWidget() != b->parentWidget())
                        continue;
                    const auto& siblings = a->parentWidget()->children();
                    QVERIFY2(siblings.indexOf(a) > siblings.indexOf(b),
                             qPrintable(a->objectName() + " below " + b->objectName()));
                }
            }
        }
    }

    // Any client may write a window's _NET_FRAME_EXTENTS. A frame of 2^31 - 1
    // on every side, there before the window is first shown, must leave the
    // centred window on the screen where the manager's real frame puts it.
    void aForgedFrameLeavesACentredWindowOnScreen()
    {
        GuiSession s;
        s.registry.hide(FormId::frmStore); // realised, not shown yet
        qt::FormWindow* w = s.window(FormId::frmStore);
        QVERIFY(w);
        const QString huge = QString::number(std::numeric_limits<std::int32_t>::max());
        QCOMPARE(QProcess::execute(QStringLiteral("xprop"),
                                   {"-id", QString::number(w->winId()), "-f", "_NET_FRAME_EXTENTS", "32c", "-set",
                                    "_NET_FRAME_EXTENTS", QStringList(4, huge).join(',')}),
                 0);
        QVERIFY(x_property(w, "_NET_FRAME_EXTENTS").contains(huge));
        s.registry.show(FormId::frmStore);
        const QRect screen = w->screen()->geometry();
        QVERIFY2(screen.contains(w->geometry()),
                 qPrintable(QStringLiteral("placed at %1, %2").arg(w->geometry().x()).arg(w->geometry().y())));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTRY_VERIFY2_WITH_TIMEOUT(x_frame(w).has_value() && !x_property(w, "_NET_FRAME_EXTENTS").contains(huge),
                                  "the window manager framed the window", 20000);
        QTRY_VERIFY2((x_frame(w)->center() - screen.center()).manhattanLength() <= 2,
                     "a centred window's frame sits in the middle of the screen");
    }

    // The same bound where the toolkit hands over the frame it read: a
    // frame that is negative or does not fit on the screen counts as none.
    void centringIgnoresAnImpossibleFrame_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QMargins>("used");
        const int most = std::numeric_limits<int>::max();
        QTest::newRow("a real frame") << QMargins(4, 24, 4, 4) << QMargins(4, 24, 4, 4);
        QTest::newRow("2^31 - 1 on every side") << QMargins(most, most, most, most) << QMargins();
        QTest::newRow("2^31 - 1 on one side") << QMargins(0, 0, 0, most) << QMargins();
        QTest::newRow("negative") << QMargins(-1, -1, -1, -1) << QMargins();
        QTest::newRow("as wide as the screen") << QMargins(512, 0, 512, 0) << QMargins();
        QTest::newRow("as tall as the screen") << QMargins(0, 700, 0, 68) << QMargins();
    }

    void centringIgnoresAnImpossibleFrame()
    {
        QFETCH(QMargins, frame);
        QFETCH(QMargins, used);
        const QRect screen(0, 0, 1024, 768);
        const QSize client(400, 300);
        const QRect placed = qt::centred_client(screen, client, frame);
        QCOMPARE(placed, qt::centred_client(screen, client, used));
        QVERIFY(screen.contains(placed));
    }

    void resizingMovesNoControl()
    {
        GuiSession s;
        qt::FormWindow* w = s.open(FormId::AlertSystem);
        QVERIFY(w);
        std::vector<QRect> before;
        for (ControlIndex i = 0; i < w->description().Controls.size(); ++i)
            before.push_back(w->control(i)->geometry());
        const QSize bigger = w->size() + QSize(120, 90);
        w->resize(bigger);
        QTRY_COMPARE(w->size(), bigger);
        for (ControlIndex i = 0; i < before.size(); ++i)
            QCOMPARE(w->control(i)->geometry(), before[i]);
    }

    void clicksOnControlsWithoutReactionsDoNothing()
    {
        GuiSession s;
        MouseLog mouse;
        // The next click only once the program has had the last one's
        // release. A manager may hold the pointer for a moment after a
        // press (to focus or raise the window first); the X server keeps
        // the input made meanwhile and, when the manager lets go, delivers
        // all of it where the pointer is by then: clicks made faster than
        // an operator could would all land on the last place.
        const auto click = [](const QWidget* window, QPoint global) {
            (void)placed(window);
            return x_click_delivered(global, window->winId());
        };
        const auto centre = [](const QWidget* w) { return w->mapToGlobal(w->rect().center()); };
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        QVERIFY(console);
        // Clicked once the manager has it in front, where the toolkit
        // believes it is.
        QTRY_VERIFY(has_the_keyboard(console) && placed(console));
        QVERIFY(click(console, centre(s.control(FormId::AlertSystem, "heading"))));
        QVERIFY(click(console, console->mapToGlobal(QPoint(60, 100)))); // the picture's white space
        QVERIFY(click(console, console->mapToGlobal(QPoint(200, 56)))); // the frame's top line
        QVERIFY(click(console, console->mapToGlobal(QPoint(32, 200)))); // the frame's left line
        QVERIFY(click(console, console->mapToGlobal(QPoint(300, 30)))); // the form itself
        qt::FormWindow* alert = s.open(FormId::frmAlert);
        QVERIFY(alert);
        if (!QTest::qWaitFor([&] { return has_the_keyboard(alert) && placed(alert); }))
            mouse.print("the mouse, from the first click:");
        QVERIFY2(has_the_keyboard(alert) && placed(alert), qPrintable(where_the_keyboard_is(alert)));
        QVERIFY(click(alert, centre(s.control(FormId::frmAlert, "Label6")))); // a subject
        QVERIFY(click(alert, centre(s.control(FormId::frmAlert, "Label1")))); // a column heading
        QWidget* panel = s.control(FormId::frmAlert, "Picture1");
        QVERIFY(click(alert, panel->mapToGlobal(QPoint(panel->width() / 2, panel->height() - 20)))); // its empty part
        // Then one that reacts: once it is reported, the clicks before it
        // have been handled too, and gave nothing.
        QVERIFY(x_click(s.control(FormId::frmAlert, "Detail0")));
        const auto detail = std::make_pair(FormId::frmAlert, control_index(FormId::frmAlert, "Detail0"));
        QTRY_VERIFY(std::ranges::find(s.tap.clicks, detail) != s.tap.clicks.end());
        if (s.tap.clicks.size() != 1u)
            mouse.print("the mouse, from the first click:");
        QVERIFY2(s.tap.clicks.size() == 1u, qPrintable(QStringLiteral("clicks reported on: ") + clicked_names(s)));
        QVERIFY(s.registry.state(FormId::frmAlert) == FormState::Visible);
        QVERIFY(s.registry.state(FormId::AlertSystem) == FormState::Visible);
    }

    void theCloseBoxGivesExactlyOneCloseRequest_data()
    {
        QTest::addColumn<bool>("close_box");
        QTest::newRow("close box") << true;
        QTest::newRow("window manager's close command") << false;
    }

    void theCloseBoxGivesExactlyOneCloseRequest()
    {
        QFETCH(bool, close_box);
        const auto close = [&](const QWidget* w) { return close_box ? x_click_close_box(w) : x_key("alt+F4"); };
        GuiSession s;
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        qt::FormWindow* w = s.open(FormId::frmDeamon);
        QVERIFY(console && w);
        // Once the manager itself names the window active, a close goes to
        // it.
        const auto closed = [&](std::size_t n) { return [&s, n] { return s.tap.closes.size() >= n; }; };
        QTRY_VERIFY(has_the_keyboard(w));
        QVERIFY(again_until_seen([&] { return close(w); }, closed(1), DroppedInput::FirstCloseOfANewWindow));
        QCOMPARE(s.tap.closes.size(), 1u);
        QCOMPARE(s.tap.closes[0], FormId::frmDeamon);
        QVERIFY(s.registry.state(FormId::frmDeamon) == FormState::NotLoaded);
        // A second close, of the console, shows that the first gave no
        // further request meanwhile.
        QTRY_VERIFY(has_the_keyboard(console));
        QVERIFY(again_until_seen([&] { return close(console); }, closed(2), DroppedInput::FirstCloseOfANewWindow));
        QCOMPARE(s.tap.closes.size(), 2u);
        QCOMPARE(s.tap.closes[1], FormId::AlertSystem);
    }

    // Two windows stored at the same place: the one opened last is on top,
    // as the X server stacks them.
    void theLaterOfTwoWindowsAtOnePlaceIsOnTop()
    {
        GuiSession s;
        QVERIFY(s.open(FormId::AlertSystem));
        qt::FormWindow* acks = s.open(FormId::frmAcks);
        qt::FormWindow* escalation = s.open(FormId::frmEscalation);
        QVERIFY(acks && escalation);
        QTRY_COMPARE(acks->geometry().topLeft(), escalation->geometry().topLeft());
        const QPoint inside = acks->mapToGlobal(QPoint(20, 5));
        QTRY_COMPARE(QApplication::topLevelAt(inside), escalation);
        s.registry.hide(FormId::frmEscalation);
        QTRY_COMPARE(QApplication::topLevelAt(inside), acks);
        s.registry.show(FormId::frmEscalation);
        QTRY_COMPARE(QApplication::topLevelAt(inside), escalation);
    }

    void theHopTableReadsOneToSixTopToBottom()
    {
        GuiSession s;
        QVERIFY(s.open(FormId::AlertSystem));
        qt::FormWindow* w = s.open(FormId::frmTraceroute2);
        QVERIFY(w);
        std::vector<std::pair<int, QString>> hops;
        for (const char* name : {"Label1", "Label6", "Label2", "Label3", "Label4", "Label5"}) {
            auto* cell = static_cast<QLabel*>(s.control(FormId::frmTraceroute2, name));
            hops.emplace_back(cell->mapTo(w, QPoint(0, 0)).y(), cell->text());
        }
        std::ranges::sort(hops);
        for (std::size_t i = 0; i < hops.size(); ++i)
            QCOMPARE(hops[i].second, QString::number(i + 1));
    }

    void theConsoleLinksOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("opens");
        QTest::newRow("Deamon") << "Deamon" << int(FormId::frmDeamon);
        QTest::newRow("Acks") << "Acks" << int(FormId::frmAcks);
        QTest::newRow("Rules") << "Rules" << int(FormId::frmRules);
        QTest::newRow("Escalation") << "Escalation" << int(FormId::frmEscalation);
        QTest::newRow("Alert") << "Alert" << int(FormId::frmAlert);
        QTest::newRow("Traceroute") << "Traceroute" << int(FormId::frmTraceroute);
        QTest::newRow("Probes") << "Probes" << int(FormId::frmProbes);
    }

    void theConsoleLinksOpenTheirWindows()
    {
        QFETCH(QString, link);
        QFETCH(int, opens);
        GuiSession s;
        qt::FormWindow* console = s.open(FormId::AlertSystem);
        QVERIFY(console);
        QVERIFY(QTest::qWaitForWindowActive(console));
        QWidget* label = s.control(FormId::AlertSystem, link.toStdString());
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // Anywhere in the box, not only on the text.
        QVERIFY(placed(console));
        const auto clicked = [&] { return !s.tap.clicks.empty(); };
        QVERIFY(again_until_seen(
            [&] { return x_click(label->mapToGlobal(QPoint(label->width() - 2, label->height() - 2))); }, clicked,
            DroppedInput::FirstClickOnANewWindow));
        QCOMPARE(s.tap.clicks.size(), 1u);
        QVERIFY(s.registry.state(static_cast<FormId>(opens)) == FormState::Visible);
        QTRY_VERIFY(s.window(static_cast<FormId>(opens))->isActiveWindow());
    }
};

QTEST_MAIN(WindowGeometry)
#include "window_geometry_test.moc"
