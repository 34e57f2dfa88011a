/*
 * Plays operator events one at a time against a real form registry over a recording host, and
 * applies each to the reference model as well. An event goes to the host first and then to the
 * model; the host calls it caused are checked next, and finally the full state of both sides is
 * compared. The registry, the host and the model are replaced together at every restart, while the
 * figures build up over the whole sequence. The first disagreement comes back as text and ends the
 * play.
 */
#include "recording_run.hpp"

#include "registry_mirror.hpp"

#include "common/test_password.hpp"
#include "forms/forms.hpp"

namespace tarn::model {

namespace {

// The switch has no default, so a compiler can warn when a state is added without a name. The
// question mark is reached only by a value outside the enumeration.
const char* name(State s)
{
    switch (s) {
    case State::NotLoaded: return "NotLoaded";
    case State::Hidden: return "Hidden";
    case State::Visible: return "Visible";
    }
    return "?";
}

// kNoControl is handled first because it stands for no control and has no name to look up.
std::string focus_name(FormId f, ControlIndex c) { return c == kNoControl ? "nothing" : control_name(f, c); }

} // namespace

// One life of the application. Members are built in the order they are declared: the host before
// the careless wrapper made over it, and both, with the password verifier, before the registry
// that receives them. Destruction runs the other way, so the registry goes first. Keep this order
// when adding members. If careless_host returns null, the registry works on the recording host
// directly.
struct RecordingRun::App {
    explicit App(Carelessness how)
        : careless(careless_host(how, host)),
          registry(careless ? *careless : static_cast<WindowHost&>(host), passwords, forms::registry_config())
    {
    }
    RecordingHost host;
    std::unique_ptr<WindowHost> careless;
    HashedPasswordVerifier passwords{testing::quill_hash(), "test.ini"};
    FormRegistry registry;
};

RecordingRun::RecordingRun(Carelessness how) : how_(how) {}
// Defined here rather than in the header because destroying the App needs its complete type.
RecordingRun::~RecordingRun() = default;

// Begins a new life, both at the first start and at a Restart event. Host, registry and model are
// all replaced, and the per-run counts return to zero, so nothing from the previous life can enter
// the comparison.
std::optional<std::string> RecordingRun::start()
{
    app_ = std::make_unique<App>(how_);
    model_ = LifecycleModel{};
    boxes_ = quits_ = 0;
    const ControlIndex cancel = find_control(forms::description(FormId::frmLogin), "cmdCancel");
    // While the box is up no window may take a click.
    app_->host.while_message_box = [this, cancel] {
        // A true result means the click was delivered. It is only noted here, because this runs
        // inside the host's message box call; play() reports it once the event is over.
        if (app_->host.click(FormId::frmLogin, cancel))
            leaked_through_box_ = true;
    };
    ++figures_.lives;
    app_->registry.run();
    model_.start();
    // The host is new, so scanning from 0 covers every call made during start-up.
    if (auto d = check_new_calls(0))
        return d;
    return compare();
}

// Returns the first disagreement after one event, or nothing when host, registry and model agree.
std::optional<std::string> RecordingRun::play(const Event& e)
{
    if (e.kind == EventKind::Restart)
        return start();
    // Both values must be read before act(): the first marks where this event's calls will begin,
    // and the second would be lost once the model moves on.
    const std::size_t calls_before = app_->host.calls().size();
    const bool console_was_visible = model_.visible(FormId::AlertSystem);
    if (auto refused = act(e))
        return refused;
    figures_.count(e, model_, console_was_visible);
    if (leaked_through_box_)
        return "a click reached the login window while the message box was up";
    if (auto d = check_new_calls(calls_before))
        return d;
    if (auto d = compare())
        return d;
    if (model_.ended())
        return nothing_happens_after_the_end();
    return std::nullopt;
}

// The event on the host, then on the model; the host's operator calls
// refuse what no one could do, which the model never asks for.
std::optional<std::string> RecordingRun::act(const Event& e)
{
    RecordingHost& host = app_->host;
    const FormDescription& d = forms::description(e.form);
    auto named = [&](ControlIndex c) -> const ControlDescription& { return d.Controls[c]; };
    // Stays true for events that ask nothing of the host, such as a key without effect.
    bool done = true;
    switch (e.kind) {
    case EventKind::Click:
        done = host.click(e.form, e.control);
        model_.click(e.form, e.control);
        break;
    case EventKind::Close:
        done = host.close(e.form);
        model_.close(e.form);
        break;
    case EventKind::Type:
        done = host.type(e.form, named(e.control).Name, e.text, named(e.control).Index);
        model_.type(e.form, e.control, e.text);
        break;
    case EventKind::Toggle:
        // The wanted tick is the opposite of what the model holds, so it must be read before the
        // model toggles. A clear box gives tick(true), and the model then turns to ticked as well;
        // in the other order the host would be told to clear it.
        done = host.tick(e.form, named(e.control).Name, !model_.instance(e.form).checked(e.control),
                         named(e.control).Index);
        model_.toggle(e.form, e.control);
        break;
    case EventKind::Key: {
        // The recording host has no keyboard: do what the key would.
        const KeyEffect k = model_.key_effect(e.form, e.key);
        switch (k.kind) {
        case KeyEffect::Kind::Nothing: break;
        case KeyEffect::Kind::Click: done = host.click(e.form, k.control); break;
        case KeyEffect::Kind::Toggle:
            done = host.tick(e.form, named(k.control).Name, !model_.instance(e.form).checked(k.control),
                             named(k.control).Index);
            break;
        case KeyEffect::Kind::TypeSpace:
            done = host.type(e.form, named(k.control).Name, " ", named(k.control).Index);
            break;
        case KeyEffect::Kind::Focus:
            // A key that moves the focus where it already is does nothing.
            if (k.control != model_.instance(e.form).focus)
                done = host.focus(e.form, named(k.control).Name, named(k.control).Index);
            break;
        }
        model_.key(e.form, e.key);
        break;
    }
    case EventKind::Move:
    // Moves touch neither side here, and play() handles a restart before it gets this far.
    case EventKind::Restart: break;
    }
    if (!done)
        return "the host refused to " + describe(e);
    return std::nullopt;
}

// Message boxes only for a rejected password, and one quit, as the very
// last call, at the end.
std::optional<std::string> RecordingRun::check_new_calls(std::size_t from)
{
    const auto& calls = app_->host.calls();
    // Only the new calls are scanned, but the counts run over the whole life. After two rejected
    // passwords boxes_ is 2; a third adds one and is compared with the model's 3. Scanning from 0
    // each time would count the old boxes again.
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].kind == RecordingHost::CallKind::MessageBox) {
            if (calls[i].text != "Invalid Password, try again!" || calls[i].title != "Login")
                return "an unexpected message box: " + calls[i].text;
            ++boxes_;
            ++figures_.rejected;
        } else if (calls[i].kind == RecordingHost::CallKind::Quit) {
            ++quits_;
        }
    }
    if (boxes_ != model_.rejected_logins())
        return std::to_string(boxes_) + " message boxes in this run, the model expects " +
               std::to_string(model_.rejected_logins());
    // Wants no quit before the end and exactly one after it, so a second quit fails as surely as a
    // missing one.
    if (quits_ != (model_.ended() ? 1 : 0))
        return std::to_string(quits_) + " quit calls in this run, the model expects " + (model_.ended() ? "1" : "0");
    // The check above has passed, so at least one call, the quit, is in the list and back() has
    // something to return.
    if (model_.ended() && calls.back().kind != RecordingHost::CallKind::Quit)
        return std::string("the host was called after quit: ") + to_string(calls.back().kind);
    return std::nullopt;
}

// Goes form by form before it looks at the totals, so a difference is reported with the form or
// control it belongs to where possible.
std::optional<std::string> RecordingRun::compare() const
{
    const FormRegistry& registry = app_->registry;
    const RecordingHost& host = app_->host;
    for (std::size_t i = 0; i < kFormCount; ++i) {
        const auto f = static_cast<FormId>(i);
        const State expected = model_.state(f);
        if (mirror(registry.state(f)) != expected)
            return form_name(f) + " is " + name(mirror(registry.state(f))) + " in the registry, " + name(expected) +
                   " in the model";
        const RecordingHost::Window* w = host.window(f);
        // Both sides are yes or no, so this catches a window without a loaded form as well as a
        // loaded form without a window.
        if ((w != nullptr) != (expected != State::NotLoaded))
            return form_name(f) + (w ? " has a host window but is not loaded" : " is loaded but has no host window");
        if ((registry.handle(f) != WindowHandle::None) != (expected != State::NotLoaded))
            return form_name(f) + ": the registry's handle does not match its state";
        // No window here means the form is not loaded, as the checks above have established, so
        // there are no controls to compare.
        if (!w)
            continue;
        if (w->visible != (expected == State::Visible))
            return form_name(f) + (w->visible ? "'s window is visible" : "'s window is hidden") + " but the form is " +
                   name(expected);
        const Instance& in = model_.instance(f);
        const FormDescription& d = forms::description(f);
        for (ControlIndex c = 0; c < d.Controls.size(); ++c) {
            if (d.Controls[c].Kind == ControlKind::TextBox) {
                auto it = w->texts.find(c);
                // The host may hold no entry for a control; that counts as empty text here, and as
                // unticked for a check box below.
                const std::string shown = it == w->texts.end() ? std::string{} : it->second;
                if (shown != in.text(c))
                    return control_name(f, c) + " holds \"" + shown + "\", the model \"" + in.text(c) + "\"";
            } else if (d.Controls[c].Kind == ControlKind::CheckBox) {
                auto it = w->checks.find(c);
                const bool ticked = it != w->checks.end() && it->second;
                if (ticked != in.checked(c))
                    return control_name(f, c) + (ticked ? " is ticked" : " is clear") + " against the model";
            }
        }
        if (w->focus != in.focus)
            return form_name(f) + ": focus on " + focus_name(f, w->focus) + ", the model has it on " +
                   focus_name(f, in.focus);
        if (w->selected_all != in.selected)
            return form_name(f) + (w->selected_all ? ": text selected" : ": no selection") + " against the model";
    }
    if (registry.loaded_count() != model_.loaded_count())
        return "loaded count " + std::to_string(registry.loaded_count()) + ", the model " +
               std::to_string(model_.loaded_count());
    // The lookup by form yields one window at most, so the total is what would show a further one.
    if (host.window_count() != static_cast<std::size_t>(model_.loaded_count()))
        return std::to_string(host.window_count()) + " host windows for " + std::to_string(model_.loaded_count()) +
               " loaded forms";
    if (registry.ended() != model_.ended() || host.quit_called() != model_.ended())
        return model_.ended() ? "the application should have ended" : "the application ended too soon";
    // Compared only while the model has an active window; without one, the host's last raised
    // window does not matter.
    if (const auto active = model_.active(); active && host.active() != *active)
        return form_name(host.active()) + " was the last window raised, the model says " + form_name(*active);
    return std::nullopt;
}

// Once ended, the host offers no window to act on, and events that reach
// the registry anyway change nothing and call nothing.
std::optional<std::string> RecordingRun::nothing_happens_after_the_end()
{
    RecordingHost& host = app_->host;
    FormRegistry& registry = app_->registry;
    const std::size_t calls = host.calls().size();
    for (const FormDescription* d : forms::all()) {
        // A true result means the host found something to deliver the request to, which is already
        // a failure.
        if (host.close(d->Name))
            return "the host delivered a close request to " + form_name(d->Name) + " after the end";
        for (ControlIndex c = 0; c < d->Controls.size(); ++c) {
            if (!is_clickable(d->Controls[c]))
                continue;
            if (host.click(d->Name, c))
                return "the host delivered a click on " + control_name(d->Name, c) + " after the end";
            // Goes past the host straight to the registry, which must itself ignore events once it
            // has ended. The call count taken at the top shows whether it made even one host call
            // in response.
            registry.clicked(d->Name, c);
        }
        registry.close_requested(d->Name);
    }
    if (host.calls().size() != calls || host.window_count() != 0 || registry.loaded_count() != 0 || !registry.ended())
        return "the registry acted on events after the end";
    return std::nullopt;
}

// Plays until the source runs out or something disagrees. A failure at start-up carries index 0,
// since no event has been drawn yet; later ones carry the source's index.
std::optional<Failure> play_on_recording_host(EventSource& source, Carelessness how, Figures& figures)
{
    RecordingRun run(how);
    std::optional<Failure> failure;
    if (auto d = run.start())
        failure = Failure{0, "at start-up: " + *d};
    while (!failure) {
        const std::optional<Event> e = source.next(run.model());
        if (!e)
            break;
        if (auto d = run.play(*e))
            failure = Failure{source.index(), *d};
    }
    // Added after a failure too, so the caller's totals include the events played before it.
    figures.add(run.figures());
    return failure;
}

} // namespace tarn::model
