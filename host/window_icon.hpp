#pragma once

#include <QIcon>

namespace tarn::qt {

// The program's icon, as the window manager puts it on every window's frame
// and in the task switcher (_NET_WM_ICON): the one the desktop's icon theme
// has for "tarn", the name the menu entry gives, or else the same pictures
// built into the program.
QIcon program_icon();

} // namespace tarn::qt
