#pragma once

// Real input through the X server, made in this process with the XTEST
// extension on the toolkit's own X connection, so events take the same path
// as an operator's: window manager, focus, modality and all. (In a Wayland
// session, through the compositor's own input instead, with the session's
// compositor-input: see x_input.cpp.) Every input is
// followed by a round trip, so when a call returns the server has handled
// the input and sent its events; the program handles them once its event
// loop runs. Callers then wait for the state they expect.

#include <QPoint>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include <string_view>
#include <vector>

class QWidget;

namespace tarn::testing {

// Whether input can be made: an X connection with XTEST. Off X11 (the
// offscreen platform) nothing can.
bool x_input_available();

// Keys as a chord of names joined by "+": "Return", "shift+Tab", "alt+p",
// "F6", "space", a letter or digit. The chord is pressed in order and
// released in reverse. False for a name it does not know.
bool x_key(std::string_view chord);
// Types printable ASCII text, a key a character (Shift where the character
// needs it).
bool x_type(std::string_view text);
// One key (no Shift: "Return", "Escape", a small letter) pressed or let
// go as an input of its own, for a key held while what it does happens: a
// box closed by a key's press is gone before the hand lets go of it.
bool x_key_down(std::string_view key);
bool x_key_up(std::string_view key);
inline bool x_key_down(const QString& key) { return x_key_down(key.toStdString()); }
inline bool x_key_up(const QString& key) { return x_key_up(key.toStdString()); }
inline bool x_key(const char* chord) { return x_key(std::string_view(chord)); }
inline bool x_type(const char* text) { return x_type(std::string_view(text)); }
inline bool x_key(const QString& chord) { return x_key(chord.toStdString()); }
inline bool x_type(const QString& text) { return x_type(text.toStdString()); }

// The pointer.
bool x_move(QPoint global);
bool x_button(bool down, int button = 1);
bool x_click(QPoint global, int button = 1);
// A click on `window` of this program, made and then waited for until the
// server has delivered its release to that window (up to five seconds): a
// window manager that holds a click for a moment (to focus the window under
// it) may otherwise pass it on after inputs made later.
bool x_click_delivered(QPoint global, WId window);
// Whether another client holds the pointer grabbed (a window manager in
// the middle of a move): learnt by trying to grab it, and letting go at
// once on success. Always false in a Wayland session, where the
// compositor's own grabs are not the X server's to see.
bool x_pointer_grabbed_elsewhere();
// How many key presses and button releases the server has delivered to this
// program so far (counted from the first call of this or the one above).
int x_inputs_delivered();

// The X window that has the keyboard as the X server holds it, 0 for none:
// where keys go, whatever the toolkit believes.
WId x_input_focus();
// The keycodes the X server holds down. One it holds with no key pressed
// takes the key's next press for a repeat, and drops it with repeats off.
std::vector<int> x_keys_held();
// Takes the keyboard from every window, as a window manager that loses
// track of it may.
void x_drop_input_focus();
// Moves the keyboard to the window, past the window manager.
bool x_give_the_keyboard_to(WId window);
// Maps the window from a connection of its own, as a client other than
// its owner may: the manager takes it as a request to show the window.
bool x_map_as_another_client(WId window);
// The window the window manager calls active (_NET_ACTIVE_WINDOW), 0 for
// none; it may lag behind the X server's input focus.
WId x_active_window();
// Asks the window manager to raise and activate the window, as a taskbar
// does (_NET_ACTIVE_WINDOW from a pager). Returns once the request is sent.
bool x_ask_to_activate(WId window);

// What reaches a window when an activation is acted on only after the
// window has gone again: the focus event of a manager that gave it the
// keyboard, or the request to activate it coming back to the program.
// Returns once the program has handled it.
enum class LateOffer { FocusEvent, ActivationRequest };
bool x_offer_the_keyboard_late(WId window, LateOffer offer);
// Tells the window the keyboard has left it (a focus-out event) while the
// X server keeps it there, as a stray event the toolkit reads without the
// focus-in that would follow. Returns once the program has handled it.
bool x_say_the_keyboard_left(WId window);

// Keys held down by a slow test must not repeat: the X server's
// auto-repeat goes off for the whole (private) server.
void x_switch_off_key_repeat();

} // namespace tarn::testing
