#pragma once

#include <cstdint>

namespace tarn {

// An index into the desktop's colour scheme, top bit set, low byte the index.
// Only the three entries the forms use are named.
enum class SystemColour : std::uint32_t {
    CaptionText = 0x80000009,
    Highlight = 0x8000000D,
    HighlightText = 0x8000000E,
};

} // namespace tarn
