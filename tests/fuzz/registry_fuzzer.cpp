// Decodes bytes into what an operator and a window manager can do to the
// application (clicks, close boxes, typing, stray events for windows that are
// hidden or gone, events while the message box is up) and runs them on the
// recording host, checking after every event that the registry and the
// windows agree. A broken invariant aborts, so the fuzzer reports it as a
// finding with the input that caused it.

#include "forms/forms.hpp"
#include "runtime/recording_host.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace tarn;
using Kind = RecordingHost::CallKind;

constexpr std::string_view kWrongPassword = "Invalid Password, try again!";
constexpr std::string_view kUnusable = "The stored password in fuzz.ini cannot be used: it is damaged.";

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Accepts exactly "quill", or nothing while the stored password is marked
// unusable. Counts acceptances, so the checks can tell whether anything
// beyond the login may be on screen yet.
class FakePasswords final : public PasswordVerifier {
public:
    bool unusable = false;
    int accepted = 0;

    PasswordCheck check(std::string_view typed) override
    {
        if (unusable)
            return {.verdict = PasswordVerdict::Unusable, .problem = std::string(kUnusable)};
        if (typed == "quill") {
            ++accepted;
            return {.verdict = PasswordVerdict::Accepted, .problem = {}};
        }
        return {.verdict = PasswordVerdict::Rejected, .problem = {}};
    }
};

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> data) : data_(data) {}
    bool empty() const { return at_ >= data_.size(); }
    std::uint8_t next() { return empty() ? 0 : data_[at_++]; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t at_ = 0;
};

// What gets typed: near misses of the password, the password itself,
// invisible and wide characters, a long text.
const std::vector<std::string>& texts()
{
    static const std::vector<std::string> all = {
        "",
        "quill",
        "Quill",
        "quill ",
        " quill",
        std::string("quill\0", 6),
        "\xEF\xBD\x91\xEF\xBD\x95\xEF\xBD\x89\xEF\xBD\x8C\xEF\xBD\x8C", // full-width
        "quill\xE2\x80\x8B",
        "qu",
        "ill",
        std::string(300, 'a'),
        "\xFF\xFE",
    };
    return all;
}

enum class Op : std::uint8_t {
    Click,         // a visible window's control, as the operator can
    Close,         // a visible window's close box
    Type,          // into a visible window's text field
    Tick,          // a visible window's check box
    Focus,         // a visible window's control
    StrayClick,    // straight to the registry: any form, any index, any time
    StrayClose,    // straight to the registry: any form, any time
    NestInNextBox, // the next message box delivers a few events while it is up
    ToggleStoredPassword,
    Count
};

class Run {
public:
    explicit Run(Bytes bytes) : bytes_(bytes) { registry_.emplace(host_, passwords_, forms::registry_config()); }

    void all()
    {
        registry_->run();
        check(true);
        int events = 0;
        while (!bytes_.empty() && events++ < 256) {
            const std::size_t before = host_.calls().size();
            const bool was_ended = registry_->ended();
            step(0);
            check(true);
            if (was_ended)
                require(host_.calls().size() == before, "an event after the end did something");
        }
    }

    // The registry destroys whatever is still loaded when it goes.
    std::size_t windows_left_after_registry_is_gone()
    {
        registry_.reset();
        return host_.window_count();
    }

private:
    std::vector<FormId> visible_forms() const
    {
        std::vector<FormId> out;
        for (std::size_t i = 0; i < kFormCount; ++i)
            if (registry_->state(static_cast<FormId>(i)) == FormState::Visible)
                out.push_back(static_cast<FormId>(i));
        return out;
    }

    std::vector<ControlIndex> controls(FormId form, bool (*wanted)(const ControlDescription&)) const
    {
        std::vector<ControlIndex> out;
        const auto& d = forms::description(form);
        for (ControlIndex i = 0; i < d.Controls.size(); ++i)
            if (wanted(d.Controls[i]))
                out.push_back(i);
        return out;
    }

    template <typename T>
    const T* pick(const std::vector<T>& from)
    {
        const std::uint8_t b = bytes_.next();
        return from.empty() ? nullptr : &from[b % from.size()];
    }

    void step(int depth)
    {
        const auto op = static_cast<Op>(bytes_.next() % static_cast<std::uint8_t>(Op::Count));
        const auto any_form = [this] { return static_cast<FormId>(bytes_.next() % kFormCount); };
        const std::vector<FormId> visible = visible_forms();
        switch (op) {
        case Op::Click:
            if (const FormId* f = pick(visible)) {
                // Mostly controls that react, sometimes any index at all.
                const auto clickable = controls(*f, [](const ControlDescription& c) { return !c.Click.empty(); });
                const std::uint8_t b = bytes_.next();
                const bool reacting = b < 224 && !clickable.empty();
                host_.click(*f, reacting ? clickable[b % clickable.size()] : ControlIndex{b - 224u});
            }
            break;
        case Op::Close:
            if (const FormId* f = pick(visible))
                host_.close(*f);
            break;
        case Op::Type:
            if (const FormId* f = pick(visible)) {
                const auto fields =
                    controls(*f, [](const ControlDescription& c) { return c.Kind == ControlKind::TextBox; });
                const ControlIndex* field = pick(fields);
                const std::string* text = pick(texts());
                if (field && text) {
                    const auto& c = forms::description(*f).Controls[*field];
                    host_.type(*f, c.Name, *text, c.Index);
                }
            }
            break;
        case Op::Tick:
            if (const FormId* f = pick(visible)) {
                const auto boxes =
                    controls(*f, [](const ControlDescription& c) { return c.Kind == ControlKind::CheckBox; });
                if (const ControlIndex* box = pick(boxes)) {
                    const auto& c = forms::description(*f).Controls[*box];
                    host_.tick(*f, c.Name, bytes_.next() & 1, c.Index);
                }
            }
            break;
        case Op::Focus:
            if (const FormId* f = pick(visible)) {
                const auto focusable = controls(*f, [](const ControlDescription& c) { return can_take_focus(c.Kind); });
                if (const ControlIndex* target = pick(focusable)) {
                    const auto& c = forms::description(*f).Controls[*target];
                    host_.focus(*f, c.Name, c.Index);
                }
            }
            break;
        case Op::StrayClick: {
            const FormId f = any_form();
            registry_->clicked(f, ControlIndex{bytes_.next()} % (forms::description(f).Controls.size() + 2));
            break;
        }
        case Op::StrayClose: registry_->close_requested(any_form()); break;
        case Op::NestInNextBox:
            if (depth == 0) {
                const int count = bytes_.next() % 4;
                host_.while_message_box = [this, count] {
                    Run* const self = this;
                    const int n = count;
                    self->host_.while_message_box = nullptr; // once; this closure is gone now
                    for (int i = 0; i < n; ++i) {
                        self->step(1);
                        self->check(false);
                    }
                };
            }
            break;
        case Op::ToggleStoredPassword: passwords_.unusable = !passwords_.unusable; break;
        case Op::Count: break;
        }
    }

    // Between events the registry and the windows must agree; `settled`
    // when no reaction is in progress.
    void check(bool settled)
    {
        int windows = 0;
        for (std::size_t i = 0; i < kFormCount; ++i) {
            const auto form = static_cast<FormId>(i);
            const FormState state = registry_->state(form);
            const RecordingHost::Window* w = host_.window(form);
            require((state == FormState::NotLoaded) == (w == nullptr), "a form is loaded exactly when it has a window");
            require((state == FormState::NotLoaded) == (registry_->handle(form) == WindowHandle::None),
                    "a form has a handle exactly when it is loaded");
            if (w) {
                ++windows;
                require(w->visible == (state == FormState::Visible),
                        "a window is shown exactly when its form is Visible");
            }
        }
        require(windows == registry_->loaded_count(), "the loaded count equals the number of windows");
        require(host_.window_count() == static_cast<std::size_t>(windows), "the host has no window without a form");
        require(registry_->ended() == host_.quit_called(), "the host is told to quit exactly when the run has ended");
        if (registry_->ended())
            require(registry_->loaded_count() == 0, "nothing is loaded after the end");
        if (settled && !registry_->ended())
            require(!visible_forms().empty(), "a running application always shows a window");

        const auto& calls = host_.calls();
        for (; seen_ < calls.size(); ++seen_) {
            const RecordingHost::Call& c = calls[seen_];
            switch (c.kind) {
            case Kind::Realise:
                require(passwords_.accepted > 0 || c.form == FormId::frmLogin,
                        "no window but the login is loaded before the password is accepted");
                break;
            case Kind::SetFocus: {
                const auto& d = forms::description(c.form);
                require(c.control < d.Controls.size() && can_take_focus(d.Controls[c.control].Kind),
                        "the focus goes only to a control that can take it");
                break;
            }
            case Kind::MessageBox:
                require(c.title == "Login" && (c.text == kWrongPassword || c.text == kUnusable),
                        "the only message box is the login's");
                break;
            case Kind::Quit: require(++quits_ == 1, "the host is told to quit once"); break;
            default: break;
            }
        }
    }

    Bytes bytes_;
    RecordingHost host_;
    FakePasswords passwords_;
    std::optional<FormRegistry> registry_;
    std::size_t seen_ = 0;
    int quits_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run run{Bytes({data, size})};
    run.all();
    require(run.windows_left_after_registry_is_gone() == 0, "no window outlives the registry");
    return 0;
}
