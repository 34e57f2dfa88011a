#pragma once

// The per-user settings file: where the console's password hash is kept, and
// whether it can be trusted. The pieces are units of their own: the location
// (settings_location.hpp), the trusted walk (trusted_walk.hpp), the bounded
// read (bounded_read.hpp), the format (ini_format.hpp) and the atomic write
// (atomic_write.hpp); this is the layer that puts them together.

#include "atomic_write.hpp"
#include "runtime/password_verifier.hpp"
#include "settings_error.hpp"
#include "settings_location.hpp"

#include <optional>
#include <string>

namespace tarn {

struct StoredPassword {
    std::string hash;                   // the encoded hash to check against
    std::string file;                   // the settings file it came from, for messages
    std::optional<SettingsError> error; // why the stored password cannot be used
};

// Reads login/password_hash. The built-in default applies only when there is
// truly nothing: no file (nor any folder on its way) at all, or a healthy
// file without the key. Anything else that stands in the way (a folder that
// is a file or a link, a folder that cannot be searched, an I/O error), a
// file or folder another user controls, a file that is not a settings file,
// or a hash that cannot be checked is an error, never a reason to fall back
// to the default.
StoredPassword read_stored_password();

struct PasswordWrite {
    Replaced replaced = Replaced::Yes;  // whether the settings file was replaced, even on an error
    std::optional<SettingsError> error; // none on success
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
