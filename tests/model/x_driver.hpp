#pragma once

// Real input through the X server (XTEST, made in this process: see
// common/x_input.hpp), so that every event takes the operator's path:
// window manager, focus, modality and all. A gesture is a few inputs
// collected first and made together.

#include "common/x_input.hpp"

#include <QPoint>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <vector>

class QWidget;

namespace tarn::model {

using testing::x_active_window;
using testing::x_ask_to_activate;
using testing::x_drop_input_focus;
using testing::x_input_focus;
using testing::x_switch_off_key_repeat;

class XGesture {
public:
    // Asks the window manager to raise and focus the window, as a taskbar
    // does, and waits until the manager names it active.
    XGesture& activate(const QWidget* window);
    XGesture& click(QPoint global);
    XGesture& drag(QPoint from, QPoint to);
    XGesture& key(const QString& keys);
    XGesture& type(const QString& text);

    // Makes it all; false when an input could not be made or the manager
    // did not activate a window in time.
    bool send();

private:
    std::vector<std::function<bool()>> steps_;
};

// The middle of the part of a control that can be seen.
QPoint centre_of(const QWidget* control);

// Where the window manager draws the close box of a window's frame.
QPoint close_box_of(const QWidget* window);
// A point on the title bar clear of its buttons.
QPoint title_bar_of(const QWidget* window);

} // namespace tarn::model
