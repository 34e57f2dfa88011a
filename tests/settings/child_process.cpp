#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string_view>

namespace tarn::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Everything the child needs, prepared before fork: only async-signal-safe
// calls happen between fork and exec.
struct Launch {
    std::vector<std::string> argv_strings, env_strings;
    std::vector<char*> argv, env;
    long file_size_limit;
    bool core_files;
    std::string working_directory;

    Launch(const std::vector<std::string>& args, const ChildOptions& options)
        : argv_strings(args), file_size_limit(options.file_size_limit), core_files(options.core_files),
          working_directory(options.working_directory)
    {
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const std::string name(entry.substr(0, entry.find('=')));
            if (!options.environment.contains(name) && !options.unset.contains(name))
                env_strings.emplace_back(entry);
        }
        for (const auto& [name, value] : options.environment)
            env_strings.emplace_back(name).append("=").append(value);
        for (auto& s : argv_strings)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : env_strings)
            env.push_back(s.data());
        env.push_back(nullptr);
    }
    Launch(const Launch&) = delete; // argv and env point into the strings
    Launch& operator=(const Launch&) = delete;

    [[noreturn]] void exec() const
    {
        if (file_size_limit >= 0) {
            const rlimit limit{.rlim_cur = static_cast<rlim_t>(file_size_limit),
                               .rlim_max = static_cast<rlim_t>(file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // A write past the limit then fails with EFBIG instead of killing.
            ::signal(SIGXFSZ, SIG_IGN);
        }
        if (core_files) {
            const rlimit unlimited{.rlim_cur = RLIM_INFINITY, .rlim_max = RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        }
        if (!working_directory.empty() && ::chdir(working_directory.c_str()) != 0)
            ::_exit(126);
        ::execve(argv[0], argv.data(), env.data());
        ::_exit(127);
    }
};

int milliseconds_left(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what is ready on fd; false at its end.
bool drain(int fd, std::string& into)
{
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Collects the child's end, killing it once the deadline has passed.
void finish(pid_t pid, Clock::time_point deadline, ChildResult& result)
{
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0 && errno != EINTR)
            return;
        if (Clock::now() >= deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(5'000);
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.core_dumped = WCOREDUMP(status);
    }
}

} // namespace

ChildResult run_piped(const std::vector<std::string>& args, const ChildOptions& options)
{
    const Launch launch(args, options);
    // A program that stops reading early closes the pipe: that must fail the
    // write, not end the tests.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2] = {-1, -1}, out[2], err[2];
    if ((options.input && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The file's offset is shared with the child, so what it read shows.
    const int file = options.input_file.empty() ? -1 : ::open(options.input_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (!options.input_file.empty() && file < 0)
        throw std::runtime_error("cannot open " + options.input_file);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int input = options.input ? in[0] : (file >= 0 ? file : ::open("/dev/null", O_RDONLY));
        ::dup2(input, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        launch.exec();
    }
    ::close(out[1]);
    ::close(err[1]);
    if (options.input) {
        ::close(in[0]);
        // Inputs are short: they fit in the pipe without blocking.
        [[maybe_unused]] const ssize_t written = ::write(in[1], options.input->data(), options.input->size());
        ::close(in[1]);
    }

    ChildResult result;
    const auto deadline = Clock::now() + options.deadline;
    pollfd fds[2] = {{.fd = out[0], .events = POLLIN, .revents = 0}, {.fd = err[0], .events = POLLIN, .revents = 0}};
    std::string* into[2] = {&result.out, &result.err};
    int open_streams = 2;
    while (open_streams > 0) {
        const int ready = ::poll(fds, 2, milliseconds_left(deadline));
        if (ready == 0) {
            result.timed_out = true;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0 && !drain(fds[i].fd, *into[i])) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            ::close(f.fd);
    finish(pid, deadline, result);
    if (file >= 0) {
        result.input_read = ::lseek(file, 0, SEEK_CUR);
        ::close(file);
    }
    return result;
}

ChildResult run_on_terminal(const std::vector<std::string>& args, const std::vector<TerminalStep>& steps,
                            const ChildOptions& options)
{
    const Launch launch(args, options);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        throw std::runtime_error("forkpty failed");
    if (pid == 0)
        launch.exec();

    // The master side reports the terminal's settings as the program sets
    // them; keys typed before it has turned echo off would be discarded
    // when it does, so each step waits for that as well.
    const auto echo_on = [master] {
        termios t{};
        return ::tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) != 0;
    };

    ChildResult result;
    const auto deadline = Clock::now() + options.deadline;
    std::size_t step = 0, searched_to = 0;
    for (;;) {
        if (step < steps.size()) {
            const std::size_t at = result.out.find(steps[step].prompt, searched_to);
            if (at != std::string::npos && !echo_on()) {
                searched_to = at + steps[step].prompt.size();
                if (steps[step].at_prompt)
                    steps[step].at_prompt(pid);
                [[maybe_unused]] const ssize_t written =
                    ::write(master, steps[step].keys.data(), steps[step].keys.size());
                ++step;
                continue;
            }
        }
        pollfd fd{.fd = master, .events = POLLIN, .revents = 0};
        // Short waits: the echo flag changes without any output to wake us.
        const int ready = ::poll(&fd, 1, std::min(milliseconds_left(deadline), 20));
        if (milliseconds_left(deadline) == 0) {
            result.timed_out = true;
            break;
        }
        if (ready > 0 && !drain(master, result.out))
            break; // the terminal's other side is closed: the program has ended
    }
    finish(pid, deadline, result);
    result.echo_after = echo_on();
    ::close(master);
    return result;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace tarn::testing
