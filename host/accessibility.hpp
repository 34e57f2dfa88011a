#pragma once

// What assistive technology (a screen reader, through the desktop's
// accessibility bus) learns about the windows.

#include "runtime/description.hpp"

#include <QString>

namespace tarn::qt {

// The name a screen reader speaks for a control: the described accessible
// name if any; otherwise a caption without its access-key marks, and for a
// text field the label whose access key leads to it. Lines have none.
QString accessible_name(const FormDescription& form, ControlIndex control);

// Presents link labels as links with a press action, lines as separators,
// panels as panes and form windows as windows. Call once the application
// object exists, before any window is built.
void install_accessibility();

} // namespace tarn::qt
