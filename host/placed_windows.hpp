#pragma once

#include "placement.hpp"

#include <QObject>

#include <map>

namespace tarn::qt {

class FormWindow;

// Puts each window where `Placement` says, and tells it what the X server
// reports: before a show the window is put where it is to land; once the
// server has mapped it and the manager has announced its frame, where it
// landed is measured, and a window that landed elsewhere than wanted by the
// manager's reading of positions (or a centred one whose frame was not
// known) is moved there. Nothing waits: the show goes ahead at once, and
// the measuring happens as the events come in, for at most `kBound` after
// the show.
//
// It reads the X events the host's one native event filter shows it, before
// the keyboard rules do, and takes none away: it only reads map and frame
// events.
class PlacedWindows final : public QObject {
public:
    PlacedWindows() = default;
    ~PlacedWindows() override = default;
    PlacedWindows(const PlacedWindows&) = delete;
    PlacedWindows& operator=(const PlacedWindows&) = delete;

    // Called just before the toolkit shows the window.
    void before_show(FormWindow& window);
    // Called as the window is hidden, while the server still has it where
    // the operator left it.
    void leaving(FormWindow& window);
    void forget(const FormWindow& window);

    // One event of the toolkit's X connection, as a native event filter has it.
    void read(const QByteArray& event_type, void* message);

private:
    enum class Stage {
        Hidden,  // not on the screen; `left` is where it comes back
        Mapping, // shown; waiting for the server's map and the manager's frame
        Shown,   // placed, or the bound passed; nothing more is measured
    };
    struct Place {
        Stage stage = Stage::Hidden;
        bool centring = false; // a first display centred with a frame guessed
        QPoint wanted;         // where the client area is to be
        QPoint asked;          // what the server was asked for
        std::optional<QPoint> left;
        unsigned shows = 0; // tells a bound's timer which show it was for
    };

    void measure(FormWindow& window, Place& place);

    Placement placement_;
    std::map<const FormWindow*, Place> places_;
};

} // namespace tarn::qt
