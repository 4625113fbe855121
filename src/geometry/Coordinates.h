// Coordinate arithmetic of the overlay and its display notes. Rectangles come from the host
// unchecked, so sums of coordinates and sizes may leave the 32-bit range; they wrap as two's
// complement instead of being undefined, and sizes that are summed saturate instead of turning
// negative.
#pragma once

#include <cstdint>
#include <limits>

namespace vuveza::geometry {

inline int WrapToInt(std::int64_t value) {
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

inline int WrappingAdd(int a, std::int64_t b) {
    return WrapToInt(static_cast<std::int64_t>(a) + b);
}

inline int SaturateToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace vuveza::geometry
