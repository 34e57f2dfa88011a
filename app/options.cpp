/*
 * Sorts the command line before any toolkit object exists, so that main can print, refuse or go
 * on. Arguments are read left to right, and the first one that settles the outcome ends the scan.
 * Toolkit options are only checked here: main hands the same argv to QApplication, which reads
 * them again. The platform and display values are also kept, because main needs them for its own
 * display check.
 */
#include "options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tarn {

namespace {

// The toolkit's options; those in the first list take a value.
constexpr std::array<std::string_view, 12> kToolkitWithValue = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",     "-display", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-style",         "-stylesheet", "-session", "-name"};
constexpr std::array<std::string_view, 5> kToolkitFlags = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

// The toolkit takes "--style fusion" as well as "-style fusion", but not
// "-style=fusion".
std::string_view option_name(std::string_view arg)
{
    // Drops one dash only: "--style" becomes "-style", while "---style" becomes "--style" and
    // matches neither list.
    if (arg.starts_with("--"))
        arg.remove_prefix(1);
    return arg;
}

} // namespace

const char* const kHelpText = "Usage: tarn [options]\n"
                              "The TARN operator console of the Halvorn anti-spam service.\n"
                              "\n"
                              "Options:\n"
                              "  -h, --help       show this help and exit\n"
                              "  -v, --version    show the version and exit\n"
                              "  -platform xcb    the windowing platform (X11, the only one supported)\n"
                              "  -display DISPLAY the X display to use\n"
                              "\n"
                              "The password is kept as a hash in the settings file; set it with tarn-passwd.\n";

bool allowed_platform(std::string_view platform) { return platform == "xcb" || platform == "offscreen"; }

Options parse_options(const std::vector<std::string>& args)
{
    Options options;
    // Returns a copy of the options gathered so far, with the action and message set.
    const auto error = [&options](std::string why) {
        options.action = Options::Action::Error;
        options.error = std::move(why);
        return options;
    };
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Returns at once, so later arguments go unchecked, but "tarn --bogus --help" has already
        // failed at "--bogus".
        if (arg == "-h" || arg == "--help")
            return {.action = Options::Action::Help, .error = {}, .platform = {}, .display = {}};
        if (arg == "-v" || arg == "--version")
            return {.action = Options::Action::Version, .error = {}, .platform = {}, .display = {}};
        const std::string_view name = option_name(arg);
        if (std::ranges::find(kToolkitWithValue, name) != kToolkitWithValue.end()) {
            // Steps onto the value so the loop never reads it as an option: in "-style -h", "-h"
            // is the style. For a lone "-display", i becomes 2, equal to the size, and is refused.
            if (++i >= args.size())
                return error("option '" + std::string(arg) + "' needs a value");
            if (name == "-platform") {
                if (!allowed_platform(args[i]))
                    return error("the platform '" + args[i] +
                                 "' is not supported; the console runs on X11 only (-platform xcb, nothing added)");
                // When repeated, each value is checked and the last is kept.
                options.platform = args[i];
            } else if (name == "-display") {
                options.display = args[i];
            }
            continue;
        }
        if (std::ranges::find(kToolkitFlags, name) != kToolkitFlags.end())
            continue;
        return error("unknown option '" + std::string(arg) + "'");
    }
    return options;
}

} // namespace tarn
