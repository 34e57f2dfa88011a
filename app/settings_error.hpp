#pragma once

// Why the settings cannot be used, or a change cannot be made: every refusal
// of the settings units, the walk's, the read's and the write's alike, comes
// in this one shape.

#include <string>

namespace tarn {

struct SettingsError {
    std::string detail; // in full, with paths and account numbers: for the log and tarn-passwd
    std::string brief;  // the same without them: for whoever stands at the login
    std::string fix;    // what mends it; empty when setting a new password does

    // The one line tarn-passwd prints: the detail, then the fix.
    std::string with_fix() const;
};

// An error that says the same thing to everyone, with no fix of its own.
SettingsError plain_error(const std::string& says);

// strerror's text, lower-cased at the start to sit inside a sentence.
std::string error_text(int error);

} // namespace tarn
