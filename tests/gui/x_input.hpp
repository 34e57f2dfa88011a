#pragma once

// Real input through the X server (XTEST, by xdotool), so events take the
// same path as an operator's: window manager, focus, modality and all.

#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tarn::testing {

inline bool xdotool(const QStringList& args)
{
    const bool ok = QProcess::execute(QStringLiteral("xdotool"), args) == 0;
    QTest::qWait(60); // let the events arrive and be handled
    return ok;
}

inline bool x_click(QPoint global)
{
    return xdotool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

inline bool x_click(const QWidget* w) { return x_click(w->mapToGlobal(w->rect().center())); }

inline bool x_key(const QString& keys) { return xdotool({"key", "--clearmodifiers", keys}); }

inline bool x_type(const QString& text) { return xdotool({"type", "--delay", "5", text}); }

// The close box at the right end of the window manager's title bar.
inline bool x_click_close_box(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return x_click(QPoint(frame.right() - 8, frame.top() + (window->geometry().top() - frame.top()) / 2));
}

// A property of the window as the X server holds it, as xprop prints it.
inline QString x_property(const QWidget* window, const char* name)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {"-id", QString::number(window->winId()), QString::fromLatin1(name)});
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace tarn::testing
