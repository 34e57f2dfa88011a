#pragma once

#include <cmath>
#include <cstdint>

namespace tarn {

// 1/1440 inch. Every position and size in a form description is in twips, so
// the layout does not depend on the screen's resolution.
struct Twips {
    std::int32_t value = 0;

    constexpr Twips() = default;
    constexpr Twips(std::int32_t v) : value(v) {} // NOLINT: tables read better with plain numbers

    friend constexpr bool operator==(Twips, Twips) = default;
    friend constexpr Twips operator+(Twips a, Twips b) { return Twips{a.value + b.value}; }
    friend constexpr Twips operator-(Twips a, Twips b) { return Twips{a.value - b.value}; }
};

inline constexpr double kTwipsPerInch = 1440.0;

// Twips per pixel at a given logical resolution: 15 at 96 dots per inch.
constexpr double twips_per_pixel(double dots_per_inch) { return kTwipsPerInch / dots_per_inch; }

// Rounds to the nearest pixel; exact at 96 dpi because every value is a
// multiple of 15.
inline int to_pixels(Twips t, double dots_per_inch = 96.0)
{
    return static_cast<int>(std::lround(t.value / twips_per_pixel(dots_per_inch)));
}

} // namespace tarn
