#pragma once

// Reads a whole file from a descriptor, but never more than a limit: a file
// far larger than it should be, or one that grows while it is read (a device,
// a file another program keeps appending to), is refused rather than read
// on and on.

#include "settings_error.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace tarn {

struct BoundedRead {
    std::string bytes;
    std::optional<SettingsError> error; // too large, or a read that failed
};

// FIX is what the refusal of a file too large says mends it.
BoundedRead read_bounded(int fd, std::size_t limit, const std::string& fix);

} // namespace tarn
