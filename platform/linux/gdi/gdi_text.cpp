// Measuring and drawing text. Both shape through the same cached lines, so what
// GetTextExtentPoint32W and DT_CALCRECT report is exactly what DrawTextW inks.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace vuveza::gdi;

namespace {

std::size_t LengthOf(LPCWSTR text, int count) {
    if (count >= 0)
        return static_cast<std::size_t>(count);
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// CR, LF and CR LF each end a line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    if (text.empty())
        return lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

void Fill(const BitmapObject& target, const RECT& area, COLORREF color) {
    for (LONG y = area.top; y < area.bottom; ++y) {
        std::uint8_t* pixel = target.Row(y) + static_cast<std::size_t>(area.left) * 3;
        for (LONG x = area.left; x < area.right; ++x, pixel += 3) {
            pixel[0] = GetBValue(color);
            pixel[1] = GetGValue(color);
            pixel[2] = GetRValue(color);
        }
    }
}

// The text colour in pixel byte order, repeated so that a run of bytes starting at any of the
// three channels finds its colours at colour + (offset % 3).
struct ColourBytes {
    explicit ColourBytes(COLORREF colour) : black((colour & 0xFFFFFF) == 0) {
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = i % 3 == 0   ? GetBValue(colour)
                       : i % 3 == 1 ? GetGValue(colour)
                                    : GetRValue(colour);
    }
    std::uint8_t bytes[18];
    bool black; // shadows and outlines: the colour adds nothing to the mix
};

// under * (255 - a) + over * a, divided by 255 and rounded to nearest, for every byte: with
// x = that sum + 128, (x + (x >> 8)) >> 8, exact for every sum up to 255 * 255 and never past
// 16 bits. A byte of zero coverage comes out as it went in, so the mix needs no test for empty
// coverage.
template <typename Bytes, typename Words, bool kBlack>
Bytes Mix(Bytes under, const std::uint8_t* coverage, const std::uint8_t* colour) {
    Bytes a;
    std::memcpy(&a, coverage, sizeof a);
    const Words weight = __builtin_convertvector(a, Words);
    Words sum = __builtin_convertvector(under, Words) * (255 - weight) + 128;
    if constexpr (!kBlack) {
        Bytes over;
        std::memcpy(&over, colour, sizeof over);
        sum += __builtin_convertvector(over, Words) * weight;
    }
    return __builtin_convertvector((sum + (sum >> 8)) >> 8, Bytes);
}

using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
using Words8 = std::uint16_t __attribute__((vector_size(16)));

// One row of a glyph (at least one chunk long): whole chunks of bytes, then a last chunk that
// ends at the row's end and overlaps the one before. The last chunk is read before anything is
// written, so the overlap mixes from the same bytes twice and comes out the same both times
// (and the read does not wait on the stores just made).
template <typename Bytes, typename Words, bool kBlack>
void MixRowInChunks(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t bytes,
                    const ColourBytes& colour) {
    constexpr std::size_t kChunk = sizeof(Bytes);
    const std::size_t last = bytes - kChunk;
    Bytes lastUnder;
    std::memcpy(&lastUnder, pixels + last, kChunk);
    std::size_t done = 0;
    for (; done + kChunk <= bytes; done += kChunk) {
        Bytes under;
        std::memcpy(&under, pixels + done, kChunk);
        const Bytes mixed =
            Mix<Bytes, Words, kBlack>(under, coverage + done, colour.bytes + done % 3);
        std::memcpy(pixels + done, &mixed, kChunk);
    }
    if (done < bytes) {
        const Bytes mixed =
            Mix<Bytes, Words, kBlack>(lastUnder, coverage + last, colour.bytes + last % 3);
        std::memcpy(pixels + last, &mixed, kChunk);
    }
}

// Rows too short for a chunk (one or two pixels) mix byte by byte.
template <bool kBlack>
void MixRowIn(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t bytes,
              const ColourBytes& colour) {
    if (bytes >= sizeof(Bytes16)) {
        MixRowInChunks<Bytes16, Words16, kBlack>(pixels, coverage, bytes, colour);
    } else if (bytes >= sizeof(Bytes8)) {
        MixRowInChunks<Bytes8, Words8, kBlack>(pixels, coverage, bytes, colour);
    } else {
        for (std::size_t i = 0; i < bytes; ++i)
            pixels[i] = static_cast<std::uint8_t>(
                (pixels[i] * (255 - coverage[i]) + colour.bytes[i] * coverage[i] + 127) / 255);
    }
}

void MixRow(std::uint8_t* pixels, const std::uint8_t* coverage, std::size_t bytes,
            const ColourBytes& colour) {
    if (colour.black)
        MixRowIn<true>(pixels, coverage, bytes, colour);
    else
        MixRowIn<false>(pixels, coverage, bytes, colour);
}

void Ink(const BitmapObject& target, const Coverage& glyph, long originX, long originY,
         const RECT& clip, const ColourBytes& colour) {
    const long left = std::max<long>(originX, clip.left);
    const long top = std::max<long>(originY, clip.top);
    const long right = std::min<long>(originX + glyph.width, clip.right);
    const long bottom = std::min<long>(originY + glyph.height, clip.bottom);
    if (right <= left)
        return;
    const auto pixels = static_cast<std::size_t>(right - left);
    const auto channels = static_cast<std::size_t>(glyph.channels);
    for (long y = top; y < bottom; ++y) {
        std::uint8_t* row = target.Row(static_cast<int>(y)) + 3 * static_cast<std::size_t>(left);
        const std::uint8_t* coverage =
            glyph.pixels +
            channels * (static_cast<std::size_t>(y - originY) * glyph.width + (left - originX));
        if (channels == 3) {
            MixRow(row, coverage, 3 * pixels, colour);
            continue;
        }
        // Spread only what is drawn: such glyphs are huge and mostly clipped.
        constexpr std::size_t kPiece = 64;
        std::uint8_t spread[3 * kPiece];
        for (std::size_t done = 0; done < pixels; done += kPiece) {
            const std::size_t piece = std::min(kPiece, pixels - done);
            SpreadCoverage(coverage + done, piece, spread);
            MixRow(row + 3 * done, spread, 3 * piece, colour);
        }
    }
}

} // namespace

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    if (vuveza::fault::ShouldFail(vuveza::fault::Site::TextMeasure)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto lock = Lock();
    DcObject* context = Lookup<DcObject>(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    TextFont* font = SelectedFont(*context);
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const std::u16string_view line(text == nullptr ? u"" : text, static_cast<std::size_t>(count));
    size->cx = font->Line(line).width;
    size->cy = font->CellHeight();
    return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if ((format & DT_CALCRECT) != 0 &&
        vuveza::fault::ShouldFail(vuveza::fault::Site::TextMeasure)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    if (rect == nullptr || (text == nullptr && count != 0) || count < -1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto lock = Lock();
    DcObject* context = Lookup<DcObject>(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    TextFont* font = SelectedFont(*context);
    if (font == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string_view all(text == nullptr ? u"" : text,
                                  text == nullptr ? 0 : LengthOf(text, count));
    std::vector<std::u16string_view> lines;
    if ((format & DT_SINGLELINE) != 0) {
        if (!all.empty())
            lines.push_back(all);
    } else {
        lines = SplitLines(all);
    }
    const int cell = font->CellHeight();
    const long long textHeight = static_cast<long long>(lines.size()) * cell;

    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const auto line : lines)
            widest = std::max(widest, font->Line(line).width);
        rect->right = rect->left + widest;
        rect->bottom = static_cast<LONG>(rect->top + textHeight);
        return static_cast<int>(textHeight);
    }

    // Pixels exist only in a memory context holding a DIB section; the screen only measures.
    BitmapObject* target = context->memory ? Lookup<BitmapObject>(context->bitmap) : nullptr;
    if (target == nullptr || context->bitmap == StockBitmap() || lines.empty())
        return static_cast<int>(textHeight);

    RECT clip{0, 0, target->width, target->height};
    if ((format & DT_NOCLIP) == 0)
        clip = Intersect(clip, *rect);
    if (context->clipped)
        clip = Intersect(clip, context->clip);
    if (IsEmpty(clip))
        return static_cast<int>(textHeight);

    long long top = rect->top;
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_BOTTOM) != 0)
            top = static_cast<long long>(rect->bottom) - cell;
        else if ((format & DT_VCENTER) != 0)
            top = rect->top + (static_cast<long long>(rect->bottom) - rect->top - cell) / 2;
    }
    const ColourBytes colour(context->textColor);
    for (const auto lineText : lines) {
        const ShapedLine& line = font->Line(lineText);
        long long left = rect->left;
        if ((format & DT_RIGHT) != 0)
            left = static_cast<long long>(rect->right) - line.width;
        else if ((format & DT_CENTER) != 0)
            left = rect->left + (static_cast<long long>(rect->right) - rect->left - line.width) / 2;
        if (context->backgroundMode == OPAQUE) {
            const RECT box{
                static_cast<LONG>(std::clamp<long long>(left, INT32_MIN, INT32_MAX)),
                static_cast<LONG>(std::clamp<long long>(top, INT32_MIN, INT32_MAX)),
                static_cast<LONG>(std::clamp<long long>(left + line.width, INT32_MIN, INT32_MAX)),
                static_cast<LONG>(std::clamp<long long>(top + cell, INT32_MIN, INT32_MAX))};
            const RECT filled = Intersect(box, clip);
            if (!IsEmpty(filled))
                Fill(*target, filled, context->backgroundColor);
        }
        const long long baseline = top + font->Ascent();
        for (const PlacedGlyph& glyph : line.glyphs) {
            const long long penX = left + glyph.x;
            const long long penY = baseline + glyph.y;
            const InkWindow window{clip.left - penX, clip.top - penY, clip.right - penX,
                                   clip.bottom - penY};
            Coverage coverage;
            if (!glyph.source->GlyphCoverage(glyph.id, window, coverage))
                continue;
            const long long x = penX + coverage.left;
            const long long y = penY - coverage.top;
            if (x >= clip.right || y >= clip.bottom || x + coverage.width <= clip.left ||
                y + coverage.height <= clip.top)
                continue;
            Ink(*target, coverage, static_cast<long>(x), static_cast<long>(y), clip, colour);
        }
        top += cell;
    }
    return static_cast<int>(textHeight);
}
