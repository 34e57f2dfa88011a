#pragma once

// Real input through the X server (XTEST, made in this process: see
// common/x_input.hpp), and what the X server and the window manager say
// about our windows.

#include "common/x_input.hpp"
#include "window_manager.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace tarn::testing {

// A property of the window as the X server holds it, as xprop prints it.
inline QString x_property(const QWidget* window, const char* name)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), QString::fromLatin1(name)});
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// What an X tool prints, trimmed; empty when it fails.
inline QString x_tool_output(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished() || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Where the X server has the window's client area, in screen coordinates:
// the truth, whatever the toolkit believes.
inline QRect x_client_rect(const QWidget* window)
{
    const QString info = x_tool_output(QStringLiteral("xwininfo"), {"-id", QString::number(window->winId())});
    auto field = [&](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label));
        return at < 0 ? -100000 : info.mid(at + qsizetype(qstrlen(label))).section('\n', 0, 0).trimmed().toInt();
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:"), field("Width:"), field("Height:")};
}
inline QPoint x_client_origin(const QWidget* window) { return x_client_rect(window).topLeft(); }

// The frame the window manager announces round the window
// (_NET_FRAME_EXTENTS), as left, right, top, bottom; nothing before it has.
inline std::optional<std::array<int, 4>> x_frame_extents(const QWidget* window)
{
    const QString line = x_property(window, "_NET_FRAME_EXTENTS");
    const qsizetype at = line.indexOf(QLatin1String("= "));
    if (at < 0)
        return std::nullopt;
    const QStringList parts = line.mid(at + 2).split(',');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> e{};
    for (int i = 0; i < 4; ++i)
        e[std::size_t(i)] = parts[i].trimmed().toInt();
    return e;
}

// The window's frame as the X server holds it: the client area's place and
// the extents the manager announces. The toolkit's frameGeometry() can lag
// behind the manager, or miss the extents altogether when they are set
// between its reads. Nothing before the manager has framed the window.
inline std::optional<QRect> x_frame(const QWidget* window)
{
    const std::optional<std::array<int, 4>> extents = x_frame_extents(window);
    if (!extents || *extents == std::array<int, 4>{})
        return std::nullopt;
    const auto [left, right, top, bottom] = *extents;
    return x_client_rect(window).adjusted(-left, -top, right, bottom);
}

// The middle of the title bar's height, for a frame and its window.
inline int title_bar_middle(const QRect& frame, const QWidget* window)
{
    return frame.top() + (x_client_origin(window).y() - frame.top()) / 2;
}

// The close box in the window manager's title bar, where its theme puts it.
inline bool placed(const QWidget* window);

inline bool x_click_close_box(const QWidget* window)
{
    // A window the toolkit has just moved (a box centring itself) is
    // clicked where the server has it once the two agree.
    (void)placed(window);
    const std::optional<QRect> frame = x_frame(window);
    if (!frame)
        return false;
    const int right_edge = frame->x() + frame->width();
    return x_click(QPoint(right_edge - window_manager().close_box_from_right, title_bar_middle(*frame, window)));
}

// Whether the toolkit knows where the manager has put the window, waiting a
// moment for it. A click on a control waits for this: a manager that has
// just moved the window (to keep its title bar on the screen) would
// otherwise get the click at the old place.
inline bool placed(const QWidget* window)
{
    if (qobject_cast<const QMessageBox*>(window) && !window_manager().tells_a_box_its_place)
        return x_frame(window).has_value();
    return QTest::qWaitFor([window] { return x_client_rect(window) == window->geometry(); }, 5000);
}

// A control is clicked where the X server has its window, which is where
// the toolkit has it too once placed() holds, but for a box of a manager
// that does not tell the toolkit where it put it.
inline bool x_click(const QWidget* w)
{
    const QWidget* window = w->window();
    (void)placed(window);
    return x_click(x_client_origin(window) + w->mapTo(window, w->rect().center()));
}

// Types only once the X server's keyboard is on the window (not only the
// toolkit's), since keys go where the server sends them.
inline bool x_keyboard_on(const QWidget* window)
{
    return QTest::qWaitFor([window] { return x_input_focus() == window->winId(); }, 5000);
}

// Whether keys made now reach `window`, as every test means it: the
// toolkit, the X server and the window manager all put the keyboard there
// (the toolkit's active window, the X input focus, _NET_ACTIVE_WINDOW),
// and the toolkit's focus is inside it, on `control` when one is given.
// The X input focus alone is where keys go (x_keyboard_on); the toolkit
// and the manager may learn of it later.
inline bool has_the_keyboard(const QWidget* window, const QWidget* control = nullptr)
{
    const QWidget* focus = QApplication::focusWidget();
    return window && QApplication::activeWindow() == window && x_input_focus() == window->winId() &&
           x_active_window() == window->winId() && focus && focus->window() == window && (!control || focus == control);
}

// Who has the keyboard as the toolkit, the X server and the window manager
// each see it, for a failure's message: it tells a window manager that
// moved the keyboard elsewhere from a toolkit that lost track of it.
inline QString who_has_the_keyboard()
{
    const auto named = [](const QWidget* w) {
        return w ? QStringLiteral("'%1'").arg(w->windowTitle()) : QStringLiteral("nothing");
    };
    const auto window = [&named](WId id) {
        if (!id)
            return QStringLiteral("nothing");
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->internalWinId() == id)
                return named(w);
        return QStringLiteral("0x%1, not ours").arg(id, 0, 16);
    };
    const QWidget* focus = QApplication::focusWidget();
    return QStringLiteral("toolkit: active %1, modal %2, focus on '%3' in %4; X server's keyboard: %5; "
                          "manager's active: %6")
        .arg(named(QApplication::activeWindow()), named(QApplication::activeModalWidget()),
             focus ? focus->objectName() : QString(), named(focus ? focus->window() : nullptr), window(x_input_focus()),
             window(x_active_window()));
}

// The window that the first key pressed while it lives reaches.
struct KeyWitness : QObject {
    QPointer<QWidget> window;
    KeyWitness() { qApp->installEventFilter(this); }
    bool eventFilter(QObject* to, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && !window)
            if (auto* w = qobject_cast<QWidget*>(to))
                window = w->window();
        return false;
    }
};

// Makes `input` once and waits up to `patience` for `seen`. Only where the
// window manager's policy (window_manager.hpp) says it drops this kind of
// input is it made again, and every repeat is printed with the manager and
// the test; anywhere else an input that shows no effect fails the test. A
// click meant for the program that reached it and did nothing is never
// made again (close requests are the manager's to receive).
template <class Input, class Seen>
bool again_until_seen(Input input, Seen seen, DroppedInput kind, int patience_ms = 5000)
{
    const bool may_drop = window_manager().drops(kind);
    int reached_before = x_inputs_delivered();
    for (int attempt = 1; attempt <= (may_drop ? 4 : 1); ++attempt) {
        if (attempt > 1 && kind == DroppedInput::FirstClickOnANewWindow && x_inputs_delivered() != reached_before) {
            qWarning("%s: the input reached the program and nothing came of it", std::string(name_of(kind)).c_str());
            return false;
        }
        reached_before = x_inputs_delivered();
        if (attempt > 1)
            qInfo("REPEAT under %s in %s: %s made again, no sign of it after %d ms",
                  std::string(window_manager().name).c_str(), QTest::currentTestFunction(),
                  std::string(name_of(kind)).c_str(), patience_ms);
        if (input() && QTest::qWaitFor(seen, patience_ms))
            return true;
    }
    return false;
}

// Drags the window by its title bar, in small steps as a hand would, so
// every manager sees a move and not a click.
inline bool x_drag_by_title_bar(const QWidget* window, QPoint by)
{
    // A quarter in from the left: clear of the icon at the left end and of
    // the buttons, which on a narrow window reach past the middle (kwin).
    const std::optional<QRect> frame = x_frame(window);
    if (!frame)
        return false;
    const QPoint grab(frame->left() + std::max(40, frame->width() / 4), title_bar_middle(*frame, window));
    if (!x_move(grab) || !x_button(true))
        return false;
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(20); // a hand's pace, which some managers need to see a drag
        if (!x_move(grab + by * i / steps))
            return false;
    }
    QTest::qWait(50);
    return x_button(false);
}

} // namespace tarn::testing
