#pragma once

class QWidget;

namespace tarn::qt {

// Marks a window, before it is first mapped, so that taskbars leave it out.
// Does nothing off X11.
void keep_off_taskbar(QWidget& window);

// Whether an X server can be reached at $DISPLAY (or at `display` when not
// null), tried before the toolkit starts so a missing display gives a clear
// message instead of an abort.
bool x_display_reachable(const char* display);

} // namespace tarn::qt
