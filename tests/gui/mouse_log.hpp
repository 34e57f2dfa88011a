#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>

namespace tarn::testing {

// The mouse presses and releases the toolkit hands to widgets, for a
// failure message: which widget each click reached, and where.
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
            lines << QStringLiteral("%1 %2 at (%3, %4) t=%5")
                         .arg(t == QEvent::MouseButtonPress     ? "press"
                              : t == QEvent::MouseButtonRelease ? "release"
                                                                : "double")
                         .arg(o->objectName().isEmpty() ? o->metaObject()->className() : o->objectName())
                         .arg(m->globalPosition().x())
                         .arg(m->globalPosition().y())
                         .arg(m->timestamp());
        }
        return false;
    }
};

} // namespace tarn::testing
