// A font realised at one size: line metrics, shaping of one line into positioned glyphs, and
// glyph coverage. Measuring and drawing both go through Shape, so an extent always matches the
// ink. Two kinds exist: the synthesised test face and outline faces (fontconfig, FreeType,
// HarfBuzz, FriBidi). Internal to the platform library; callers hold the GDI lock.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vuveza::gdi {

class GlyphSource;

// One glyph of a shaped line, in visual order. x is the pen position in pixels from the line's
// left edge, y a shift from the baseline (positive is down).
struct PlacedGlyph {
    GlyphSource* source; // the font whose line it is owns or holds it
    std::uint32_t id;
    int x;
    int y;
    std::uint32_t cluster; // index of the first character it shows, in the line's characters
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;
    int width = 0;
};

// An 8-bit coverage image; left and top place it relative to the pen and the baseline (top is
// the number of rows above the baseline, as FreeType counts). Glyphs that are kept store each
// value three times, once for each byte of a 24-bit pixel, so that a row mixes as a run of
// bytes; others store it once and are spread as they are drawn.
struct Coverage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* pixels = nullptr; // channels x width x height, rows top first
    int channels = 1;                     // 1 or 3
};

// `count` coverage values into 3 x count bytes, each value once per byte of a 24-bit pixel.
inline void SpreadCoverage(const std::uint8_t* coverage, std::size_t count, std::uint8_t* spread) {
    for (std::size_t i = 0; i < count; ++i, spread += 3)
        spread[0] = spread[1] = spread[2] = coverage[i];
}

// Where ink can be seen, relative to a glyph's pen position on the baseline (x to the right, y
// down): the clip moved by the pen.
struct InkWindow {
    long long left;
    long long top;
    long long right;
    long long bottom;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // False when the glyph has no ink, or when it is too large to keep and none of it falls in
    // `window` (it is then not rendered at all).
    virtual bool GlyphCoverage(std::uint32_t id, const InkWindow& window, Coverage& coverage) = 0;
    virtual std::string Family() const = 0;
    virtual bool IsMissingGlyph(std::uint32_t id) const = 0;
};

class TextFont {
public:
    virtual ~TextFont();
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int CellHeight() const { return ascent_ + descent_; }
    // One line: CR and LF take no room and draw nothing.
    virtual void Shape(std::u16string_view text, ShapedLine& line) = 0;
    // Shape through a cache of lines: notes are measured again at every step of the fitting
    // loop and drawn again at every paint, always with the same texts, and a viewer going back
    // and forth through a series of a thousand images meets each image's texts again.
    const ShapedLine& Line(std::u16string_view text);

protected:
    int ascent_ = 0;
    int descent_ = 0;

private:
    void ForgetLines();

    std::unordered_map<std::u16string, ShapedLine> lines_;
    std::size_t lineBytes_ = 0; // what lines_ holds, counted against the budget of all fonts
    std::u16string key_;        // the looked-up text, kept so that a lookup allocates nothing
    ShapedLine uncached_;
};

// The cell height a LOGFONTA height asks for (0: the default 16) and the clamp every face
// applies, so an absurd height cannot ask for gigantic glyphs.
constexpr int kDefaultCellHeight = 16;
constexpr int kMaxPixelHeight = 2048;

// The realised font for a description, from the caches; null when no face can be had.
std::shared_ptr<TextFont> RealiseFont(const LOGFONTA& logfont);

// Empty every font cache (for measurements of the cold path). Font handles keep working: they
// realise their face again on next use.
void FlushRealisedFonts();
void ForgetRealisedFontsOfHandles();
void FlushOutlineCaches();
void FlushResolvedFaces();

// The synthesised "VUVEZA Test Box" face (gdi_test_face.cpp).
bool IsTestFaceName(const char* faceName);
std::shared_ptr<TextFont> MakeTestFace(const LOGFONTA& logfont);

// Outline faces (gdi_outline_font.cpp).
std::shared_ptr<TextFont> MakeOutlineFont(const LOGFONTA& logfont);

} // namespace vuveza::gdi
