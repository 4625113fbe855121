// How the black shadow display note of every text note sets the text off the image, and the
// names the configuration's "ShadowStyle" and "BurnedInShadowStyle" give the styles.
#pragma once

#include <optional>
#include <string_view>

namespace vuveza::config {

enum class ShadowStyle {
    Drop,    // the text one pixel right of and below it
    Outline, // the text at the eight one-pixel offsets around it: a halo, so the note is one
             // pixel larger on each side than its text
    Box,     // a black box one pixel larger on each side than the text, behind it: legible
             // over text burned into the image
};

// The text that names a style in "ShadowStyle", without its quotes.
std::string_view ShadowStyleName(ShadowStyle style);
// The style an unquoted "ShadowStyle" text names (letter case counts), or nothing.
std::optional<ShadowStyle> ShadowStyleNamed(std::string_view text);

} // namespace vuveza::config
