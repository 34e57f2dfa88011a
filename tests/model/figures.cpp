/*
 * Keeps running totals of what the test runs did. After each played event, count compares the
 * model's new state with the one caller-supplied fact from before it. The totals for lives and
 * rejected passwords are not touched there and reach a sum only through add or direct assignment.
 * summary then sets the totals against what the form descriptions offer.
 */
#include "figures.hpp"

#include "forms/forms.hpp"

#include <algorithm>

namespace tarn::model {

void Figures::count(const Event& e, const LifecycleModel& model, bool console_was_visible)
{
    ++events;
    // by_kind has no slot for Restart, the last kind, so restarts must not be passed in.
    ++by_kind[static_cast<std::size_t>(e.kind)];
    if (e.kind == EventKind::Click)
        clicked.insert({e.form, e.control});
    // A login is the step from hidden to visible, so an already open console adds nothing.
    if (!console_was_visible && model.visible(FormId::AlertSystem))
        ++logins;
    if (model.ended())
        ++ends;
    most_loaded = std::max(most_loaded, model.loaded_count());
    for (std::size_t i = 0; i < kFormCount; ++i)
        if (model.visible(static_cast<FormId>(i)))
            shown.set(i);
}

void Figures::add(const Figures& o)
{
    events += o.events;
    lives += o.lives;
    ends += o.ends;
    logins += o.logins;
    rejected += o.rejected;
    // A peak, not a sum: merging 3 and 5 gives 5.
    most_loaded = std::max(most_loaded, o.most_loaded);
    for (std::size_t i = 0; i < by_kind.size(); ++i)
        by_kind[i] += o.by_kind[i];
    shown |= o.shown;
    clicked.insert(o.clicked.begin(), o.clicked.end());
}

std::string Figures::summary() const
{
    auto n = [](long v) { return std::to_string(v); };
    auto kind = [&](EventKind k) { return n(by_kind[static_cast<std::size_t>(k)]); };
    return n(events) + " events (" + kind(EventKind::Click) + " clicks, " + kind(EventKind::Close) +
           " close requests, " + kind(EventKind::Key) + " key presses, " + kind(EventKind::Type) + " typings, " +
           kind(EventKind::Toggle) + " ticks, " + kind(EventKind::Move) + " drags) over " + n(lives) +
           " runs of the application (" + n(logins) + " logins, " + n(rejected) + " wrong passwords, " + n(ends) +
           " ends); at most " + std::to_string(most_loaded) + " forms loaded at once; " +
           std::to_string(clicked.size()) + " of " + std::to_string(clickable_control_count()) +
           " clickable controls clicked, " + std::to_string(shown.count()) + " of " + std::to_string(kFormCount) +
           " forms shown";
}

// Counts from the descriptions, so the total includes controls no run has reached.
std::size_t clickable_control_count()
{
    std::size_t n = 0;
    for (const FormDescription* d : forms::all())
        for (const ControlDescription& c : d->Controls)
            n += is_clickable(c) ? 1 : 0;
    return n;
}

} // namespace tarn::model
