#pragma once

// The per-user settings file: where the console's password hash is kept.

#include "runtime/password_verifier.hpp"

#include <string>

namespace tarn {

struct StoredPassword {
    std::string hash;    // the encoded hash to check against
    std::string file;    // the settings file it came from, for messages
    std::string problem; // why the stored password cannot be used, or empty
};

// Reads login/password_hash; when the file or the key is absent, the hash of
// the built-in default password. A file that exists but cannot be read, is
// not a settings file, or holds a hash that cannot be checked is a problem,
// never a reason to fall back to the default.
StoredPassword read_stored_password();

// Writes a new hash atomically, the file readable by its owner only. Returns
// an error message, or empty on success.
std::string write_password_hash(const std::string& hash);

std::string settings_file_path();

// Verifies against whatever the settings file holds at the moment of each
// check; a file that cannot be used refuses every password with the reason.
class SettingsPasswordVerifier final : public PasswordVerifier {
public:
    PasswordCheck check(std::string_view typed) override;
};

} // namespace tarn
