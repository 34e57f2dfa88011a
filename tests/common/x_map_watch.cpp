/*
 * Collects map and unmap events for chosen windows over an xcb connection of its own. A window
 * must be selected with watch() before its changes are queued; take() then drains the queue, so
 * each change is returned once. Without a connection, watch() returns false and take() an empty
 * list.
 */
#include "x_map_watch.hpp"

#include <xcb/xcb.h>

#include <cstdlib>

namespace tarn::testing {

struct XMapWatch::Connection {
    xcb_connection_t* c = nullptr;
    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

XMapWatch::XMapWatch() : x_(std::make_unique<Connection>())
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that too must be released; x_->c stays
    // null to mark the failure.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    x_->c = c;
}

XMapWatch::~XMapWatch() = default;

bool XMapWatch::connected() const { return x_->c != nullptr; }

bool XMapWatch::watch(WId window)
{
    if (!x_->c)
        return false;
    // Selections are per client, so the program's own and the manager's
    // stay as they are.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Waits for the server's answer: an error, as for a window already destroyed, gives false.
    xcb_generic_error_t* error =
        xcb_request_check(x_->c, xcb_change_window_attributes_checked(x_->c, static_cast<xcb_window_t>(window),
                                                                      XCB_CW_EVENT_MASK, &mask));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

std::vector<XMapWatch::Change> XMapWatch::take()
{
    std::vector<Change> changes;
    if (!x_->c)
        return changes;
    // A round trip first, so everything the server did before now is read.
    std::free(xcb_get_input_focus_reply(x_->c, xcb_get_input_focus(x_->c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_->c)) {
        // The top bit marks events sent by a client; with it masked off, 0x93 and 0x13 both read
        // as a map.
        switch (e->response_type & 0x7F) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (map->event == map->window)
                changes.push_back({map->window, true});
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
            if (unmap->event == unmap->window)
                changes.push_back({unmap->window, false});
            break;
        }
        default: break;
        }
        std::free(e);
    }
    return changes;
}

} // namespace tarn::testing
