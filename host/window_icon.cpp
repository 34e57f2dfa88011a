#include "window_icon.hpp"

#include <QPixmap>
#include <QString>

#include <array>

namespace tarn::qt {

namespace {

// The sizes frames and switchers draw from a window's own icon; larger ones
// come from the theme through the menu entry. Every window carries every
// image on the X server, so the theme's 128 and 256 pixel ones are left out.
// host/CMakeLists.txt builds in the same sizes.
constexpr std::array kSizes{16, 22, 24, 32, 48, 64};

QIcon built_in()
{
    QIcon icon;
    for (const int size : kSizes)
        icon.addFile(QStringLiteral(":/tarn/icon/%1x%1/apps/tarn.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace

QIcon program_icon()
{
    // A theme may draw the icon in its own style; an install under a prefix
    // the desktop does not search (or a build run from its folder) finds
    // none, and gets the built-in one.
    const QIcon found = QIcon::fromTheme(QStringLiteral("tarn"));
    if (found.isNull())
        return built_in();
    QIcon icon;
    for (const int size : kSizes) {
        const QPixmap pixmap = found.pixmap(QSize(size, size), 1.0);
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    return icon.isNull() ? built_in() : icon;
}

} // namespace tarn::qt
