#pragma once

#include "print_lines.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

namespace tarn::testing {

// The mouse presses and releases the toolkit hands to widgets, and the
// focus leaving them, for a failure message: which widget each click
// reached, where, and what took the focus meanwhile.
class MouseLog final : public QObject {
public:
    MouseLog() { qApp->installEventFilter(this); }
    ~MouseLog() override { qApp->removeEventFilter(this); }
    MouseLog(const MouseLog&) = delete;
    MouseLog& operator=(const MouseLog&) = delete;
    QStringList lines;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const auto t = e->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
            o->isWidgetType()) {
            const auto* m = static_cast<const QMouseEvent*>(e);
            // An event a widget leaves goes on to its parent, as a copy:
            // logged once.
            if (m->timestamp() == last_time_ && t == last_type_ && m->globalPosition() == last_at_)
                return false;
            last_time_ = m->timestamp();
            last_type_ = t;
            last_at_ = m->globalPosition();
            lines << QStringLiteral("%1 %2 of '%6' at (%3, %4) t=%5")
                         .arg(t == QEvent::MouseButtonPress     ? "press"
                              : t == QEvent::MouseButtonRelease ? "release"
                                                                : "double")
                         .arg(o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName())
                         .arg(m->globalPosition().x())
                         .arg(m->globalPosition().y())
                         .arg(m->timestamp())
                         .arg(static_cast<QWidget*>(o)->window()->windowTitle());
        } else if (t == QEvent::FocusOut && o->isWidgetType()) {
            // A button that loses the focus between press and release
            // lets the click go.
            lines << QStringLiteral("focus out of %1 of '%2', reason %3")
                         .arg(o->objectName(), static_cast<QWidget*>(o)->window()->windowTitle())
                         .arg(static_cast<const QFocusEvent*>(e)->reason());
        }
        return false;
    }
    void print(const char* heading) const { print_lines(heading, lines); }

private:
    quint64 last_time_ = 0;
    QPointF last_at_;
    QEvent::Type last_type_ = QEvent::None;
};

} // namespace tarn::testing
