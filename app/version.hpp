#pragma once

namespace tarn {

// The release, as --version and the desktop see it.
inline constexpr char kVersion[] = "1.00";

} // namespace tarn
