#pragma once

// The maps and unmaps of chosen windows in the order the X server made
// them, read on a connection of the test's own: what the desktop saw,
// whatever the program believes it asked for and when.

#include <QtGui/qwindowdefs.h>

#include <memory>
#include <vector>

namespace tarn::testing {

class XMapWatch {
public:
    struct Change {
        WId window;
        bool mapped;
        friend bool operator==(const Change&, const Change&) = default;
    };

    XMapWatch();
    ~XMapWatch();
    XMapWatch(const XMapWatch&) = delete;
    XMapWatch& operator=(const XMapWatch&) = delete;

    // False without an X server to watch.
    bool connected() const;
    // Records the window's maps and unmaps from now on. The server has the
    // selection when this returns, so a map the program asks for later is
    // never missed.
    bool watch(WId window);
    // What the server reported since the last call, in its order.
    std::vector<Change> take();

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};

} // namespace tarn::testing
