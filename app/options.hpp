#pragma once

#include <string>
#include <vector>

namespace tarn {

// What the command line asks for. The toolkit's own options (-platform,
// -display and the like) pass through untouched.
struct Options {
    enum class Action { Run, Version, Help, Error } action = Action::Run;
    std::string error; // for Error: one line saying what was wrong
};

Options parse_options(const std::vector<std::string>& args);

extern const char* const kHelpText;

} // namespace tarn
