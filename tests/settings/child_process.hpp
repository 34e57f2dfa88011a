#pragma once

// Runs a program as a separate process, with its own environment, on a pipe
// or on a pseudo-terminal, and never waits for it longer than a deadline.
// Each settings case needs a process of its own: the settings reader keeps
// the configuration folder it saw first for the life of the process.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarn::testing {

struct ChildOptions {
    std::map<std::string, std::string> environment; // added to, or replacing, ours
    std::set<std::string> unset{};                  // taken out of ours
    std::string working_directory{};                // empty: ours
    std::optional<std::string> input;               // standard input; absent: /dev/null
    std::string input_file{};                       // or standard input from this file
    long file_size_limit = -1;                      // bytes a write may reach; -1: no limit
    bool core_files = false;                        // a crash may leave a core file of any size
    std::chrono::seconds deadline{30};
};

struct ChildResult {
    bool timed_out = false;
    int exit_status = -1;   // when it exited
    int signal = 0;         // when a signal ended it
    std::string out;        // standard output (on a terminal: everything it printed)
    std::string err;        // standard error (empty on a terminal)
    bool echo_after = true; // on a terminal: was echo on once it had ended
    bool core_dumped = false;
    long long input_read = -1; // with input_file: how far into it the program read

    bool exited(int status) const { return !timed_out && signal == 0 && exit_status == status; }
};

ChildResult run_piped(const std::vector<std::string>& argv, const ChildOptions& options = {});

// One step of a terminal dialogue: wait until the output holds `prompt`
// (counted from the end of the previous step's prompt), then type `keys`.
struct TerminalStep {
    std::string prompt;
    std::string keys;
    std::function<void(pid_t)> at_prompt{}; // run with the program's id before the keys are typed
};

ChildResult run_on_terminal(const std::vector<std::string>& argv, const std::vector<TerminalStep>& steps,
                            const ChildOptions& options = {});

// The non-empty lines of a text.
std::vector<std::string> lines_of(const std::string& text);

} // namespace tarn::testing
