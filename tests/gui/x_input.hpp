#pragma once

// Real input through the X server (XTEST, by xdotool), so events take the
// same path as an operator's: window manager, focus, modality and all.

#include "window_manager.hpp"

#include <QApplication>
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

// The program under test goes on handling events while the input is made,
// as it would while an operator types; some window managers wait on it.
// The input is made when this returns, not necessarily handled: callers
// wait for the state they expect, and a check that nothing happened ends
// with an input that does react.
inline bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline bool x_click(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// No --clearmodifiers: it reads the modifiers from the server and presses
// them again afterwards, and the previous xdotool's Shift or Alt may not
// have been released yet when it looks; no modifier is held in a test.
inline bool x_key(const QString& keys) { return xdotool({"key", keys}); }

inline bool x_type(const QString& text) { return xdotool({"type", "--delay", "5", text}); }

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

// The X window that has the keyboard as the X server holds it: where keys
// go, whatever the toolkit believes.
inline WId x_input_focus() { return x_tool_output(QStringLiteral("xdotool"), {"getwindowfocus"}).toULongLong(); }

// Where the X server has the window's client area, in screen coordinates:
// the truth, whatever the toolkit believes.
inline QPoint x_client_origin(const QWidget* window)
{
    const QString info = x_tool_output(QStringLiteral("xwininfo"), {"-id", QString::number(window->winId())});
    auto field = [&](const char* label) {
        const qsizetype at = info.indexOf(QLatin1String(label));
        return at < 0 ? -100000 : info.mid(at + qsizetype(qstrlen(label))).section('\n', 0, 0).trimmed().toInt();
    };
    return {field("Absolute upper-left X:"), field("Absolute upper-left Y:")};
}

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
    const QRect client(x_client_origin(window), window->size());
    return client.adjusted(-left, -top, right, bottom);
}

// The middle of the title bar's height, for a frame and its window.
inline int title_bar_middle(const QRect& frame, const QWidget* window)
{
    return frame.top() + (x_client_origin(window).y() - frame.top()) / 2;
}

// The close box in the window manager's title bar, where its theme puts it.
inline bool x_click_close_box(const QWidget* window)
{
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
    return QTest::qWaitFor([window] { return x_client_origin(window) == window->geometry().topLeft(); }, 5000);
}

inline bool x_click(const QWidget* w)
{
    (void)placed(w->window());
    return x_click(w->mapToGlobal(w->rect().center()));
}

// The window the window manager says is active (_NET_ACTIVE_WINDOW), 0 for
// none.
inline WId x_active_window()
{
    const QString line = x_tool_output(QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"});
    const qsizetype at = line.indexOf(QLatin1String("# "));
    return at < 0 ? 0 : line.mid(at + 2).section(',', 0, 0).trimmed().toULongLong(nullptr, 16);
}

// A window and its keyboard: the toolkit's active window, the one the
// window manager calls active, and the focus inside it.
inline bool has_the_keyboard(const QWidget* w)
{
    return w && w->isActiveWindow() && QApplication::focusWidget() && QApplication::focusWidget()->window() == w &&
           x_active_window() == w->winId();
}

// Makes `input` until `seen` holds, for up to 20 s. Some managers drop the
// first input to a window that has just appeared (mutter, kwin), so it is
// made again, but only after `patience` without a sign of it: long enough
// that a first input handled late on a loaded machine is not doubled.
template <class Input, class Seen>
bool again_until_seen(Input input, Seen seen, int patience_ms = 5000)
{
    return QTest::qWaitFor([&] { return input() && QTest::qWaitFor(seen, patience_ms); }, 20000);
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
    if (!xdotool({"mousemove", QString::number(grab.x()), QString::number(grab.y())}))
        return false;
    QStringList args{"mousedown", "1"};
    constexpr int steps = 6;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = grab + by * i / steps;
        args << "sleep"
             << "0.02"
             << "mousemove" << QString::number(at.x()) << QString::number(at.y());
    }
    args << "sleep"
         << "0.05"
         << "mouseup"
         << "1";
    return xdotool(args);
}

} // namespace tarn::testing
