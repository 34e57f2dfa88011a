#pragma once

#include "print_lines.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QStringList>
#include <QWidget>
#include <QWindow>

namespace tarn::testing {

// The focus as the toolkit moves it, for a failure message: each widget
// given the focus (with the reason, and whether its window was showing),
// each window activated or deactivated, each change of the toolkit's focus
// window, and the test's own marks, with the milliseconds since the start.
// A field that loses the focus while its window is hidden shows here as a
// focus event into a window that is not showing.
class FocusLog final : public QObject {
public:
    FocusLog()
    {
        clock_.start();
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            add(QStringLiteral("the toolkit's focus window: %1").arg(now ? named(now) : QStringLiteral("none")));
        });
    }
    ~FocusLog() override { qApp->removeEventFilter(this); }
    FocusLog(const FocusLog&) = delete;
    FocusLog& operator=(const FocusLog&) = delete;

    void mark(const char* what) { add(QStringLiteral("--- %1").arg(QLatin1String(what))); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        const auto* w = static_cast<const QWidget*>(o);
        if (e->type() == QEvent::FocusIn)
            add(QStringLiteral("focus into %1 of %2, reason %3; active: %4")
                    .arg(w->objectName(), named(w->window()))
                    .arg(static_cast<const QFocusEvent*>(e)->reason())
                    .arg(QApplication::activeWindow() ? named(QApplication::activeWindow()) : QStringLiteral("none")));
        else if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::WindowDeactivate) && w->isWindow())
            add(QStringLiteral("%1 %2").arg(e->type() == QEvent::WindowActivate ? "activated" : "deactivated",
                                            named(w)));
        return false;
    }

    void print(const char* heading) const { print_lines(heading, lines_); }

private:
    static QString named(const QWidget* w) { return named(w->windowTitle(), w->isVisible()); }
    static QString named(const QWindow* w) { return named(w->title(), w->isVisible()); }
    static QString named(const QString& title, bool showing)
    {
        return QStringLiteral("'%1' (%2)").arg(title, showing ? "showing" : "hidden");
    }
    void add(const QString& line) { lines_ << QStringLiteral("%1 ms: %2").arg(clock_.elapsed()).arg(line); }

    QElapsedTimer clock_;
    QStringList lines_;
};

} // namespace tarn::testing
