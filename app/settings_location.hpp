#pragma once

// Where the settings file is: $XDG_CONFIG_HOME/tarn/tarn.ini, or
// ~/.config/tarn/tarn.ini, following the XDG base directory rules (a relative
// or empty XDG_CONFIG_HOME is ignored; with HOME unset or empty the home
// folder comes from the user database).

#include "settings_error.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tarn {

inline constexpr const char* kConfigFolderName = ".config";
inline constexpr const char* kSettingsFolderName = "tarn";
inline constexpr const char* kSettingsFileName = "tarn.ini";

struct SettingsLocation {
    std::string home;                   // the home folder the base is in; empty with XDG_CONFIG_HOME
    std::string base;                   // the configuration base folder
    std::string folder;                 // base/tarn
    std::string file;                   // folder/tarn.ini; empty when no path can be built
    std::optional<SettingsError> error; // why no path can be built
};

// What the location is built from: the two variables (absent when unset) and
// the home folder the user database gives this account, asked only when
// HOME does not say.
struct SettingsEnvironment {
    std::optional<std::string> xdg_config_home;
    std::optional<std::string> home;
    std::function<std::string()> home_in_user_database;
};

SettingsLocation locate_settings(const SettingsEnvironment& environment);

// The same from this process's environment and account.
SettingsLocation settings_location();

// PATH/NAME, without doubling the slash of "/".
std::string joined(const std::string& folder, const std::string& name);

} // namespace tarn
