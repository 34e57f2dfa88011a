// Times a program from the outside, as an X client: it launches the command,
// watches new top-level windows for one with a given title to be mapped,
// reads the child's memory from /proc, types and presses keys through XTEST
// as an operator would, and times the child's end after the last key.
//
// usage: x_timer [--timeout SECONDS] STEP... -- COMMAND [ARGS...]
// Steps, run in order:
//   map:LABEL=TITLE   wait until a window titled TITLE is mapped; prints LABEL_ms,
//                     the time since the launch
//   focus:TITLE       wait until a window of that title holds the input focus
//   settle:MS         let the program finish what it does after mapping
//   mem:LABEL         prints LABEL_rss_kib and LABEL_hwm_kib (VmRSS, VmHWM)
//   type:TEXT         types lower-case letters and digits
//   key:KEYSYM        presses and releases one key (Return, space, Tab...)
//   exit:LABEL        waits for the child to end; prints LABEL_ms, the time
//                     since the last key was released
// Prints one line of LABEL=value pairs; the child is sent SIGTERM if it is
// still running at the end. Exit status 1 on a timeout or failure.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

struct TopLevel {
    std::string title;
    bool mapped = false;
    Clock::time_point mapped_at{};
};

class Timer {
public:
    Timer();
    ~Timer();
    bool launch(char** argv);
    bool run_step(const std::string& step);
    void finish();
    const std::string& output() const { return output_; }

private:
    xcb_atom_t atom(const char* name);
    void watch(xcb_window_t w);
    std::string title_of(xcb_window_t w);
    void handle(xcb_generic_event_t* e);
    // Handles events until `done` holds or the deadline passes; also returns
    // when the child ends.
    template <typename Done>
    bool wait_until(Done done);
    const TopLevel* find_mapped(const std::string& title) const;
    xcb_keycode_t keycode(xcb_keysym_t sym);
    bool press(xcb_keysym_t sym);
    void print(const std::string& label, double value, const char* unit);
    bool read_memory(const std::string& label);
    bool child_ended();

public:
    double timeout_s = 30;

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t net_wm_name_ = 0;
    xcb_atom_t utf8_ = 0;
    std::map<xcb_window_t, TopLevel> windows_;
    pid_t child_ = -1;
    int pidfd_ = -1;
    bool reaped_ = false;
    Clock::time_point launched_{};
    Clock::time_point last_key_{};
    Clock::time_point ended_{};
    std::string output_;
};

Timer::Timer()
{
    int screen_number = 0;
    c_ = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(c_)) {
        std::fprintf(stderr, "x_timer: cannot connect to the X display\n");
        std::exit(1);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screen_number; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    net_wm_name_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    // New top-levels announce themselves to the root's substructure watchers.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

Timer::~Timer()
{
    if (pidfd_ >= 0)
        close(pidfd_);
    xcb_disconnect(c_);
}

xcb_atom_t Timer::atom(const char* name)
{
    auto r = reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool Timer::launch(char** argv)
{
    launched_ = Clock::now();
    if (posix_spawnp(&child_, argv[0], nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "x_timer: cannot start %s\n", argv[0]);
        return false;
    }
    // The system call itself: the C library's wrapper lacks C linkage here.
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, child_, 0));
    return pidfd_ >= 0;
}

std::string Timer::title_of(xcb_window_t w)
{
    for (const auto& [property, type] :
         {std::pair{net_wm_name_, utf8_}, std::pair{xcb_atom_t{XCB_ATOM_WM_NAME}, xcb_atom_t{XCB_ATOM_ANY}}}) {
        auto r = reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, property, type, 0, 1024), nullptr));
        if (r && xcb_get_property_value_length(r.get()) > 0)
            return {static_cast<const char*>(xcb_get_property_value(r.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(r.get()))};
    }
    return {};
}

// Watches the window itself, so its own map is reported even after the
// window manager has moved it into a frame.
void Timer::watch(xcb_window_t w)
{
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &mask);
    TopLevel& t = windows_[w];
    t.title = title_of(w);
    // It may have been mapped before we were listening.
    auto attributes = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
    if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED && !t.mapped) {
        t.mapped = true;
        t.mapped_at = Clock::now();
    }
}

void Timer::handle(xcb_generic_event_t* e)
{
    const auto now = Clock::now();
    switch (e->response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_create_notify_event_t*>(e);
        if (ev->parent == root_)
            watch(ev->window);
        break;
    }
    case XCB_MAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_map_notify_event_t*>(e);
        auto it = windows_.find(ev->window);
        if (it != windows_.end() && !it->second.mapped) {
            it->second.mapped = true;
            it->second.mapped_at = now;
        }
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
        if (auto it = windows_.find(ev->window); it != windows_.end())
            it->second.mapped = false;
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_property_notify_event_t*>(e);
        auto it = windows_.find(ev->window);
        if (it != windows_.end() && (ev->atom == net_wm_name_ || ev->atom == XCB_ATOM_WM_NAME))
            it->second.title = title_of(ev->window);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* ev = reinterpret_cast<xcb_destroy_notify_event_t*>(e);
        windows_.erase(ev->window);
        break;
    }
    default: break;
    }
}

bool Timer::child_ended()
{
    if (reaped_)
        return true;
    pollfd p{.fd = pidfd_, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, 0) == 1) {
        ended_ = Clock::now();
        waitpid(child_, nullptr, 0);
        reaped_ = true;
    }
    return reaped_;
}

template <typename Done>
bool Timer::wait_until(Done done)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
    while (true) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            handle(e);
            std::free(e);
        }
        if (done())
            return true;
        if (xcb_connection_has_error(c_) || Clock::now() > deadline)
            return false;
        pollfd fds[2] = {{.fd = xcb_get_file_descriptor(c_), .events = POLLIN, .revents = 0},
                         {.fd = pidfd_, .events = POLLIN, .revents = 0}};
        poll(fds, reaped_ ? 1 : 2, 5);
        if (fds[1].revents & POLLIN) {
            child_ended();
            if (!done())
                return false;
        }
    }
}

const TopLevel* Timer::find_mapped(const std::string& title) const
{
    for (const auto& [w, t] : windows_)
        if (t.mapped && t.title == title)
            return &t;
    return nullptr;
}

xcb_keycode_t Timer::keycode(xcb_keysym_t sym)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto r = reply(xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr));
    if (!r)
        return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r.get());
    for (int k = 0; k < count; ++k)
        if (syms[static_cast<std::ptrdiff_t>(k) * r->keysyms_per_keycode] == sym)
            return static_cast<xcb_keycode_t>(setup->min_keycode + k);
    return 0;
}

bool Timer::press(xcb_keysym_t sym)
{
    const xcb_keycode_t code = keycode(sym);
    if (code == 0)
        return false;
    xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
    xcb_flush(c_);
    last_key_ = Clock::now();
    return true;
}

xcb_keysym_t keysym_named(const std::string& name)
{
    static const std::map<std::string, xcb_keysym_t> named = {
        {"Return", 0xff0d}, {"space", 0x20}, {"Tab", 0xff09}, {"Escape", 0xff1b}};
    if (auto it = named.find(name); it != named.end())
        return it->second;
    return name.size() == 1 ? static_cast<xcb_keysym_t>(static_cast<unsigned char>(name[0])) : 0;
}

void Timer::print(const std::string& label, double value, const char* unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    output_ += (output_.empty() ? "" : " ") + label + "_" + unit + "=" + text;
}

bool Timer::read_memory(const std::string& label)
{
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        for (const auto& [field, name] : {std::pair{"VmRSS:", "rss_kib"}, std::pair{"VmHWM:", "hwm_kib"}}) {
            if (line.starts_with(field)) {
                print(label, std::strtod(line.c_str() + std::strlen(field), nullptr), name);
                found = true;
            }
        }
    }
    return found;
}

bool Timer::run_step(const std::string& step)
{
    const auto colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    const std::string arg = colon == std::string::npos ? std::string{} : step.substr(colon + 1);
    if (kind == "map") {
        const auto eq = arg.find('=');
        const std::string label = arg.substr(0, eq);
        const std::string title = arg.substr(eq + 1);
        if (!wait_until([&] { return find_mapped(title) != nullptr; }))
            return false;
        print(label, ms_between(launched_, find_mapped(title)->mapped_at), "ms");
        return true;
    }
    if (kind == "focus") {
        // The server tells nothing about focus changes to a bystander, so
        // ask. Several windows may share the title (the three questions
        // are all "Attention!"): any of them will do.
        return wait_until([&] {
            auto r = reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
            if (!r)
                return false;
            const auto it = windows_.find(r->focus);
            return it != windows_.end() && it->second.mapped && it->second.title == arg;
        });
    }
    if (kind == "settle") {
        const auto until = Clock::now() + std::chrono::milliseconds(std::atoi(arg.c_str()));
        return wait_until([&] { return Clock::now() >= until; });
    }
    if (kind == "mem")
        return !child_ended() && read_memory(arg);
    if (kind == "type") {
        for (char ch : arg)
            if (!press(static_cast<unsigned char>(ch)))
                return false;
        return true;
    }
    if (kind == "key")
        return press(keysym_named(arg));
    if (kind == "exit") {
        if (!wait_until([&] { return child_ended(); }))
            return false;
        print(arg, ms_between(last_key_, ended_), "ms");
        return true;
    }
    std::fprintf(stderr, "x_timer: unknown step '%s'\n", step.c_str());
    return false;
}

void Timer::finish()
{
    if (child_ended())
        return;
    kill(child_, SIGTERM);
    waitpid(child_, nullptr, 0);
    reaped_ = true;
}

} // namespace

int main(int argc, char** argv)
{
    Timer timer;
    std::vector<std::string> steps;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timer.timeout_s = std::atof(argv[++i]);
        else
            steps.emplace_back(argv[i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: x_timer [--timeout SECONDS] STEP... -- COMMAND [ARGS...]\n");
        return 2;
    }
    if (!timer.launch(argv + i + 1))
        return 1;
    bool ok = true;
    for (const auto& step : steps) {
        if (!timer.run_step(step)) {
            std::fprintf(stderr, "x_timer: step '%s' failed or timed out\n", step.c_str());
            ok = false;
            break;
        }
    }
    timer.finish();
    std::puts(timer.output().c_str());
    return ok ? 0 : 1;
}
