#pragma once

// Puts a new file in place of another in one step: written beside it under
// a name of its own, flushed, then renamed over it, so that a reader sees the
// old file whole or the new one whole, and a failure leaves the old one as
// it was and nothing else behind.

#include "settings_error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tarn {

enum class Replaced {
    Yes,        // the new file is in place and its folder flushed
    No,         // nothing changed
    NotFlushed, // the new file is in place, but its folder could not be flushed to disk
};

struct AtomicWrite {
    Replaced replaced = Replaced::No;
    std::optional<SettingsError> error; // for No: what could not be written; for NotFlushed: why
};

// Replaces NAME in FOLDER (a descriptor, O_PATH will do) with BYTES, mode
// 0600; a link in its place is replaced, not followed. PATH names the file
// in messages.
AtomicWrite replace_file(int folder, const std::string& name, std::string_view bytes, const std::string& path);

} // namespace tarn
