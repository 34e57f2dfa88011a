#pragma once

// The floor for opening windows: the same widgets the console's forms show,
// written by hand with plain Qt calls. It reads only the numbers of the
// descriptions; nothing of the registry or the window host is used.

#include "runtime/description.hpp"

#include <QWidget>

#include <vector>

class QPushButton;

namespace tarn::bench {

// Fusion, the dialog face and the palette, as a hand-written program sets
// them once at start.
void install_plain_look();

struct PlainForm {
    QWidget* window = nullptr; // owned by the caller
    std::vector<QWidget*> controls;
    QWidget* first_focus = nullptr;
};

PlainForm build_plain_form(const FormDescription& d);

// Shows, raises and activates the window and puts the focus on its first
// control, as any program opening a dialog does.
void show_plain_form(const PlainForm& form);

} // namespace tarn::bench
