#pragma once

#include "runtime/description.hpp"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

namespace tarn::qt {

// Where a window goes, and what to ask the X server for so that it lands
// there: the described place on its first display (the client area at the
// described corner, or centred with its whole frame), and on every later
// display the place where it was left. Knows nothing of X or of widgets:
// the host hands it what the X server says and applies what it answers.
//
// A window manager is free to read a position a client asks for its own
// way (ICCCM leaves the reference point to the window's gravity), and some
// move every window they map from where it asked to be, by the same amount
// each time: measured on a 1024 x 768 Xvfb, fvwm put the client area 12 px
// lower, and Window Maker 1 px to the right and 24 px lower (its frame's
// corner where the client asked to be); the managers of the test matrix
// put it where it asked. A window shown again at its remembered place then
// came back lower each time. So every map is measured (where the client
// asked to be against where it landed) and later requests of windows of
// the same kind are made that much the other way. A manager's own reasons
// to move a window (keeping a title bar on the screen, pulling a window
// back onto it) are not mistaken for its reading of positions, and are
// left to it.
class Placement {
public:
    // The first display's place of the client area. A centred window takes
    // the frame it is given (its own where the manager has announced it
    // already), else the frame last seen on a window of its kind, else none
    // (and is centred again once its own is known).
    QPoint first_place(const FormDescription& d, QRect screen, std::optional<QMargins> own_frame) const;

    // What to ask for, before the window is mapped, for its client area to
    // land on `wanted`.
    QPoint request_for(FormBorderStyle kind, QPoint wanted) const;

    // After a map: the client area was asked for at `asked`, and the X
    // server has it at `landed`, `size` large, inside `frame`, on `screen`.
    void mapped(FormBorderStyle kind, QPoint asked, QPoint landed, QSize size, QMargins frame, QRect screen);

    // The frame the manager last put round a window of this kind.
    std::optional<QMargins> frame_of(FormBorderStyle kind) const;

    // How far the manager moved the last window of this kind it mapped
    // from where it asked to be; nothing before one was measured.
    std::optional<QPoint> shift_of(FormBorderStyle kind) const;

private:
    struct Kind {
        std::optional<QMargins> frame;
        std::optional<QPoint> shift;
    };
    const Kind& of(FormBorderStyle kind) const { return kinds_[kind == FormBorderStyle::FixedDialog ? 1 : 0]; }
    Kind& of(FormBorderStyle kind) { return kinds_[kind == FormBorderStyle::FixedDialog ? 1 : 0]; }

    std::array<Kind, 2> kinds_{};
};

// Whether a frame read from a window property can be one: any client may
// write the property, and a frame that is negative or does not fit on the
// screen is not believed.
bool frame_fits(QRect screen, QMargins frame);

// The client area of a window of `client` size whose frame, `frame` wide on
// each side, is centred on `screen`.
QRect centred_client(QRect screen, QSize client, QMargins frame);

} // namespace tarn::qt
