#pragma once

// How descriptions turn into pixels, fonts and colours on this toolkit.

#include "runtime/description.hpp"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>

namespace tarn::qt {

// Twips to device-independent pixels at the screen's logical resolution.
int px(Twips t);
QPoint px(Twips x, Twips y);
QRect px(Twips left, Twips top, Twips width, Twips height);

// The dialog sans-serif face, at the described size.
QFont dialog_font(const std::optional<FontSpec>& font);
// Makes the dialog face the application's default; call once after the
// application object exists.
void install_look();

QColor colour(SystemColour c);

} // namespace tarn::qt
