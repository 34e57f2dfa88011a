#pragma once

// Real input through the X server (XTEST, by xdotool), so that every event
// takes the operator's path: window manager, focus, modality and all. One
// gesture is one xdotool run with its commands chained, because starting
// the program costs more than anything it does.

#include <QPoint>
#include <QStringList>
#include <QtGui/qwindowdefs.h>

class QWidget;

namespace tarn::model {

class XGesture {
public:
    // Asks the window manager to raise and focus the window, as a taskbar
    // does, and waits until it has.
    XGesture& activate(const QWidget* window);
    XGesture& click(QPoint global);
    XGesture& drag(QPoint from, QPoint to);
    XGesture& key(const QString& keys);
    // Must come last: xdotool takes the rest of the line as the text.
    XGesture& type(const QString& text);

    // Sends it all; false when xdotool failed or took too long.
    bool send();

private:
    QStringList args_;
};

// The window that receives the keyboard, as the X server has it.
WId x_input_focus();
// Takes the X input focus from every window, as a window manager that
// loses track of it may.
void drop_x_input_focus();

// The window the window manager calls active (_NET_ACTIVE_WINDOW); it may
// lag behind the X server's input focus.
WId wm_active_window();

// The middle of the part of a control that can be seen.
QPoint centre_of(const QWidget* control);

// Keys held down by a slow xdotool must not repeat: the X server's
// auto-repeat goes off for the whole (private) server.
void switch_off_key_repeat();

// Where the window manager draws the close box of a window's frame.
QPoint close_box_of(const QWidget* window);
// A point on the title bar clear of its buttons.
QPoint title_bar_of(const QWidget* window);

} // namespace tarn::model
