#pragma once

// What the model tests went through, for the figures they print.

#include "events.hpp"

#include <array>
#include <bitset>
#include <set>
#include <string>

namespace tarn::model {

// What runs went through, for the printed figures.
struct Figures {
    long events = 0;   // operator events, restarts not counted
    long lives = 0;    // starts of the application
    long ends = 0;     // ends of the application
    long logins = 0;   // times the console opened
    long rejected = 0; // message boxes for a wrong password
    int most_loaded = 0;
    std::array<long, 6> by_kind{}; // per EventKind, restarts left out
    std::bitset<kFormCount> shown;
    std::set<std::pair<FormId, ControlIndex>> clicked; // by the mouse

    // After `e` was played; `console_was_visible` as it was before.
    void count(const Event& e, const LifecycleModel& model, bool console_was_visible);
    void add(const Figures& o);
    std::string summary() const;
};

// Every control that has a Click reaction, over all forms.
std::size_t clickable_control_count();

} // namespace tarn::model
