// The four corners of the overlay, in the one order every table of corners uses (top-left,
// top-right, bottom-left, bottom-right, as the info screen holds its sets), and the names a
// configuration's Location gives them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vuveza::config {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
inline constexpr std::array<Corner, 4> kCorners = {Corner::TopLeft, Corner::TopRight,
                                                   Corner::BottomLeft, Corner::BottomRight};

// The corner's position in kCorners, for tables indexed by corner.
constexpr std::size_t CornerIndex(Corner corner) {
    return static_cast<std::size_t>(corner);
}

// "TLC", "TRC", "BLC", "BRC": the texts a Location names corners by.
std::string_view CornerName(Corner corner);

} // namespace vuveza::config
