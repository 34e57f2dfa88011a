#include "placement.hpp"

#include "look.hpp"

#include <cstdlib>

namespace tarn::qt {

bool frame_fits(QRect screen, QMargins frame)
{
    const auto fits = [](int a, int b, int room) { return a >= 0 && b >= 0 && qint64{a} + b < room; };
    return fits(frame.left(), frame.right(), screen.width()) && fits(frame.top(), frame.bottom(), screen.height());
}

QRect centred_client(QRect screen, QSize client, QMargins frame)
{
    if (!frame_fits(screen, frame))
        frame = {};
    const QSize outer = client.grownBy(frame);
    const QPoint frame_pos(screen.x() + (screen.width() - outer.width()) / 2,
                           screen.y() + (screen.height() - outer.height()) / 2);
    return QRect(frame_pos + QPoint(frame.left(), frame.top()), client);
}

QPoint Placement::first_place(const FormDescription& d, QRect screen, std::optional<QMargins> own_frame) const
{
    if (d.StartUpPosition == StartUpPlacement::Manual)
        return px(d.ClientLeft, d.ClientTop);
    const QMargins frame = own_frame.value_or(frame_of(d.BorderStyle).value_or(QMargins()));
    return centred_client(screen, QSize(px(d.ClientWidth), px(d.ClientHeight)), frame).topLeft();
}

QPoint Placement::request_for(FormBorderStyle kind, QPoint wanted) const
{
    return wanted - of(kind).shift.value_or(QPoint());
}

std::optional<QMargins> Placement::frame_of(FormBorderStyle kind) const { return of(kind).frame; }

std::optional<QPoint> Placement::shift_of(FormBorderStyle kind) const { return of(kind).shift; }

namespace {

// A manager that keeps a window on the screen (its title bar under the top
// edge: mutter, kwin, metacity, xfwm4; the whole window: xfwm4 and fluxbox
// on a window shown again partly off the screen) leaves its frame against
// an edge. Such a landing says nothing of how it reads a position.
bool against_an_edge(QRect screen, QRect frame)
{
    return frame.left() <= screen.left() || frame.top() <= screen.top() || frame.right() >= screen.right() ||
           frame.bottom() >= screen.bottom();
}

// Reading a position as that of some point of the frame (ICCCM's reference
// point) moves the client area by at most the frame's width on each side.
// A larger move is something else: plasma-wayland, for one, maps a new
// window in a 1 x 1 frame at the corner and places it a moment later.
bool within_the_frame(QPoint shift, QMargins frame)
{
    return shift.x() >= -frame.right() && shift.x() <= frame.left() && shift.y() >= -frame.bottom() &&
           shift.y() <= frame.top();
}

} // namespace

void Placement::mapped(FormBorderStyle kind, QPoint asked, QPoint landed, QSize size, QMargins frame, QRect screen)
{
    if (!frame_fits(screen, frame))
        return;
    Kind& k = of(kind);
    k.frame = frame;
    const QPoint shift = landed - asked;
    if (!within_the_frame(shift, frame) || against_an_edge(screen, QRect(landed, size).marginsAdded(frame)))
        return;
    // Measured against what was asked for, whatever was allowed for
    // before: that is the manager's whole reading of a request.
    k.shift = shift;
}

} // namespace tarn::qt
