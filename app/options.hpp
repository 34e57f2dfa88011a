#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// What the command line asks for. The toolkit's own options (-display and
// the like) pass through untouched; -platform only for a platform the console
// may run on (see allowed_platform).
struct Options {
    enum class Action { Run, Version, Help, Error } action = Action::Run;
    std::string error;    // for Error: one line saying what was wrong
    std::string platform; // the -platform value, or empty
    std::string display;  // the -display value, or empty
};

// Only X11, and the offscreen platform the tests use: a platform plugin such
// as vnc would serve the console to the network with no password of its own.
// The name alone, exactly: the toolkit reads options after a colon and
// other platforms to fall back on after a semicolon.
bool allowed_platform(std::string_view platform);

Options parse_options(const std::vector<std::string>& args);

extern const char* const kHelpText;

} // namespace tarn
