#pragma once

// The per-user settings file: where the console's password hash is kept.

#include <string>

namespace tarn {

struct StoredPassword {
    std::string hash;    // the encoded hash to check against
    std::string file;    // the settings file it came from, for messages
    std::string problem; // why the file could not be read, or empty
};

// Reads login/password_hash; when the key is absent, the hash of the
// built-in default password.
StoredPassword read_stored_password();

// Writes a new hash atomically, the file readable by its owner only. Returns
// an error message, or empty on success.
std::string write_password_hash(const std::string& hash);

std::string settings_file_path();

} // namespace tarn
