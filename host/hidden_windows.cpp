#include "hidden_windows.hpp"

#include "x11.hpp"

#include <QCoreApplication>
#include <QWidget>

namespace tarn::qt {

HiddenWindows::HiddenWindows() { QCoreApplication::instance()->installNativeEventFilter(this); }

HiddenWindows::~HiddenWindows()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool HiddenWindows::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*)
{
    const std::optional<XEventNote> note = note_of(event_type, message);
    if (!note || note->kind != XEventNote::Kind::Mapped)
        return false;
    QWidget* w = QWidget::find(static_cast<WId>(note->window));
    if (!w || !w->isWindow() || w->isVisible())
        return false;
    withdraw(*w);
    return true;
}

} // namespace tarn::qt
