#pragma once

// The real forms on the Qt host, with "quill" as the stored password and a
// tap on the events the host reports.

#include "common/test_password.hpp"
#include "host/form_window.hpp"
#include "host/look.hpp"
#include "host/qt_window_host.hpp"

#include <QTest>

#include <string>
#include <vector>

namespace tarn::testing {

// Counts what the host reports, then passes it on to the registry.
struct EventTap final : HostEvents {
    HostEvents* next = nullptr;
    std::vector<std::pair<FormId, ControlIndex>> clicks;
    std::vector<FormId> closes;
    void clicked(FormId f, ControlIndex c) override
    {
        clicks.emplace_back(f, c);
        next->clicked(f, c);
    }
    void close_requested(FormId f) override
    {
        closes.push_back(f);
        next->close_requested(f);
    }
};

struct GuiSession {
    qt::QtWindowHost host;
    HashedPasswordVerifier passwords{quill_hash(), "test.ini"};
    FormRegistry registry{host, passwords, forms::registry_config()};
    EventTap tap;

    GuiSession()
    {
        tap.next = &registry;
        host.set_event_sink(&tap);
    }
    ~GuiSession() { host.set_event_sink(nullptr); }

    qt::FormWindow* window(FormId f) const { return host.window(registry.handle(f)); }
    QWidget* control(FormId f, std::string_view name, int index = kNoIndex) const
    {
        return host.control(registry.handle(f), control_index(f, name, index));
    }
    // Shows a form as a reaction would and waits until it is on screen.
    qt::FormWindow* open(FormId f)
    {
        registry.show(f);
        qt::FormWindow* w = window(f);
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }
};

// One data row per form, named after it, with its identifier in "form".
inline void add_form_rows()
{
    QTest::addColumn<int>("form");
    for (std::size_t i = 0; i < kFormCount; ++i)
        QTest::newRow(std::string(kFormNames[i]).c_str()) << static_cast<int>(i);
}

} // namespace tarn::testing
