#pragma once

// The per-user settings file: where the console's password hash is kept, and
// whether it can be trusted.

#include "runtime/password_verifier.hpp"

#include <string>

namespace tarn {

// Where the settings file is: $XDG_CONFIG_HOME/tarn/tarn.ini, or
// ~/.config/tarn/tarn.ini, following the XDG base directory rules (a
// relative XDG_CONFIG_HOME is ignored; with HOME unset or empty the home
// folder comes from the user database).
struct SettingsLocation {
    std::string home;    // the home folder the base is in; empty with XDG_CONFIG_HOME
    std::string base;    // the configuration base folder
    std::string folder;  // base/tarn
    std::string file;    // folder/tarn.ini; empty when no path can be built
    std::string problem; // why no path can be built, or empty
    std::string brief;   // the same without the environment's values
};
SettingsLocation settings_location();

struct StoredPassword {
    std::string hash;    // the encoded hash to check against
    std::string file;    // the settings file it came from, for messages
    std::string problem; // why the stored password cannot be used, or empty
    std::string brief;   // the same without paths or account numbers
    std::string fix;     // what mends it, when setting a new password does not
};

// Reads login/password_hash. The built-in default applies only when there is
// truly nothing: no file (nor any folder on its way) at all, or a healthy
// file without the key. Anything else that stands in the way (a folder that
// is a file or a link, a folder that cannot be searched, an I/O error), a
// file or folder another user controls, a file that is not a settings file,
// or a hash that cannot be checked is a problem, never a reason to fall back
// to the default.
StoredPassword read_stored_password();

struct PasswordWrite {
    std::string error;          // empty on success
    bool file_replaced = false; // whether the settings file was replaced all the same
};

// Writes a new hash atomically: folders it creates are 0700, the file 0600.
// Refuses what the console would refuse; it changes no folder it did not
// create.
PasswordWrite write_password_hash(const std::string& hash);

std::string settings_file_path();

// Verifies against whatever the settings file holds at the moment of each
// check; a file that cannot be used refuses every password. The message box
// gets the short reason; the paths, the account numbers and the fix go to
// standard error, for whoever started the console.
class SettingsPasswordVerifier final : public PasswordVerifier {
public:
    PasswordCheck check(std::string_view typed) override;
};

} // namespace tarn
