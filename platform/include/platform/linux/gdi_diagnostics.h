// What the GDI stand-in did with a text, for tests and benchmarks on Linux: which face each
// glyph came from, in visual order, how many outline sizes exist, and a switch to empty the font
// caches.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::gdi {

struct GlyphReport {
    std::uint32_t cluster; // the first character the glyph shows, counted in the line
    std::string family;    // the face it came from
    bool missing;          // the face's missing-glyph box
    int x;                 // pen position from the line's left edge
};

// The glyphs of one line in the context's font, in visual (left to right) order.
VUVEZA_PLATFORM_API std::vector<GlyphReport> InspectLine(HDC dc, std::u16string_view text);

// Outline sizes (a face file at one em size and synthetic style, with its glyphs): how many the
// size cache holds, how many it may hold before it lets go of those no font holds, and how many
// exist.
struct OutlineSizeCounts {
    std::size_t cached;
    std::size_t cacheLimit;
    std::size_t alive;
};
VUVEZA_PLATFORM_API OutlineSizeCounts CountOutlineSizes();

// Empties the face, size, glyph and line caches, so the next use pays the cold price.
VUVEZA_PLATFORM_API void FlushFontCaches();

} // namespace vuveza::gdi
