/*
 * Builds the settings file's path as text, without opening or checking anything on disk.
 * settings_location gathers the two variables and a lookup function, and locate_settings decides
 * from those alone. On failure only the error is filled in and every path stays empty, so the
 * error must be checked before the file is used.
 */
#include "settings_location.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace tarn {

namespace {

std::string without_trailing_slashes(std::string path)
{
    // The size test keeps the root folder: "/home/ann//" becomes "/home/ann", but "///" stops at
    // "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string home_of_this_account()
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // An account with no entry is not an error to getpwuid_r: it returns 0 and leaves found null,
    // so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    // pw_dir points into the local buffer, so the text is copied out before that goes.
    return found->pw_dir;
}

std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

SettingsLocation cannot_locate(std::string detail, std::string brief)
{
    SettingsLocation loc;
    loc.error =
        SettingsError{.detail = std::move(detail), .brief = std::move(brief), .fix = "set HOME to your home folder"};
    return loc;
}

} // namespace

std::string joined(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? "" : folder) + "/" + name;
}

SettingsLocation locate_settings(const SettingsEnvironment& environment)
{
    SettingsLocation loc;
    // The base directory rules: a relative XDG_CONFIG_HOME is invalid and
    // ignored, so a planted folder below the current one is never read.
    if (const auto& xdg = environment.xdg_config_home; xdg && !xdg->empty() && (*xdg)[0] == '/') {
        // loc.home stays empty on this path, which makes open_settings_folder start its walk at
        // the base and judge it as Place::Base.
        loc.base = without_trailing_slashes(*xdg);
    } else {
        std::string home;
        if (environment.home && !environment.home->empty()) {
            home = *environment.home;
            if (home[0] != '/')
                return cannot_locate("HOME (" + home + ") is not an absolute path, so no settings file can be found",
                                     "HOME is not an absolute path, so no settings file can be found");
        } else {
            // Reached only with HOME unset or empty; a relative HOME has already been refused
            // above. A missing lookup function counts as no home folder.
            home = environment.home_in_user_database ? environment.home_in_user_database() : std::string();
            if (home.empty() || home[0] != '/') {
                const std::string says = "HOME is not set and the user database gives this account no home folder, "
                                         "so no settings file can be found";
                return cannot_locate(says, says);
            }
        }
        loc.home = without_trailing_slashes(home);
        loc.base = joined(loc.home, kConfigFolderName);
    }
    loc.folder = joined(loc.base, kSettingsFolderName);
    loc.file = joined(loc.folder, kSettingsFileName);
    return loc;
}

SettingsLocation settings_location()
{
    return locate_settings({.xdg_config_home = variable("XDG_CONFIG_HOME"),
                            .home = variable("HOME"),
                            .home_in_user_database = home_of_this_account});
}

} // namespace tarn
