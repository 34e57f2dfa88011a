#pragma once

// The console's name and version, as the desktop and the window manager
// see them.

#include "app/version.hpp"

#include <QGuiApplication>

namespace tarn {

// Call once the application object exists.
inline void name_application()
{
    QGuiApplication::setApplicationName(QStringLiteral("TARN"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarn"));
}

} // namespace tarn
