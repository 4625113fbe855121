// DrawTextW on the deterministic face: where the ink goes for each format, and what clipping
// leaves alone.
#include "GdiTest.h"

#include <algorithm>

namespace vuveza::test {
namespace {

// The fill also marks a pixel as untouched, so ink and background colours in these tests must
// differ from it.
constexpr COLORREF kFill = RGB(7, 7, 7);
constexpr COLORREF kInk = RGB(250, 250, 250);

RECT InkBounds(const Canvas& surface) {
    // Starts inside out, so the first inked pixel sets all four edges. Right and bottom are one
    // past the ink, as in any RECT; a blank surface returns the inverted start value.
    RECT bounds{surface.width(), surface.height(), 0, 0};
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (surface.At(x, y) != kFill)
                bounds = {std::min<LONG>(bounds.left, x), std::min<LONG>(bounds.top, y),
                          std::max<LONG>(bounds.right, x + 1),
                          std::max<LONG>(bounds.bottom, y + 1)};
    return bounds;
}

struct FormatCase {
    const char* name;
    UINT format;
    RECT expectedInk; // "ab" at height 10 in (10, 10, 50, 40): 10 x 8 of ink, the last column blank
};

TEST(DrawText, FormatsPlaceTheLine) {
    // The text box is 10 x 10 in a rectangle of 40 x 30. Centring gives 10 + (40 - 10) / 2 = 25
    // for the left edge and 10 + (30 - 10) / 2 = 20 for the top; right and bottom alignment give
    // 50 - 10 = 40 and 40 - 10 = 30.
    const FormatCase cases[] = {
        {"left top", DT_LEFT | DT_TOP, {10, 10, 19, 18}},
        {"centre", DT_CENTER, {25, 10, 34, 18}},
        {"right", DT_RIGHT, {40, 10, 49, 18}},
        {"vertical centre", DT_SINGLELINE | DT_VCENTER, {10, 20, 19, 28}},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, {10, 30, 19, 38}},
        {"vertical centre needs a single line", DT_VCENTER, {10, 10, 19, 18}},
        {"no clip at the rectangle's edge", DT_NOCLIP | DT_RIGHT, {40, 10, 49, 18}},
    };
    Font font = MakeFont(-10);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas surface(60, 50, kFill);
        // The result stays the line height, 10, even where the format moves the line down.
        // TRANSPARENT leaves the background alone, so only glyph pixels count as ink.
        EXPECT_EQ(
            surface.Draw(font.get(), u"ab", RECT{10, 10, 50, 40}, c.format, kInk, TRANSPARENT), 10);
        const RECT ink = InkBounds(surface);
        EXPECT_EQ(ink.left, c.expectedInk.left);
        EXPECT_EQ(ink.top, c.expectedInk.top);
        EXPECT_EQ(ink.right, c.expectedInk.right);
        EXPECT_EQ(ink.bottom, c.expectedInk.bottom);
    }
}

TEST(DrawText, SingleLineIgnoresLineBreaks) {
    Font font = MakeFont(-10);
    Screen screen(font.get());
    RECT rect{};
    // DT_CALCRECT measures without drawing. Four characters of 5 pixels make the width of 20
    // expected below; two lines would be 10 wide and 20 high.
    EXPECT_EQ(DrawTextW(screen.dc(), AsWide(u"ab\ncd"), -1, &rect, DT_CALCRECT | DT_SINGLELINE),
              10);
    EXPECT_EQ(rect.right, 20);
}

struct ClipCase {
    const char* name;
    RECT drawRect; // the DrawTextW rectangle
    bool contextClip;
    RECT clip; // the context's clip region
};

// Every changed pixel lies in the DrawTextW rectangle and the context's clip; every pixel of
// the opaque line box inside both has changed.
TEST(DrawText, ClippingIsTheRectangleAndTheContextClip) {
    // In the first row the line would reach x = 25 but the rectangle ends at 23, so two columns
    // are lost. With the clip off the surface only 2 x 2 pixels remain, from (5, 5) up to but
    // excluding (7, 7), and the empty clip must leave the surface unchanged.
    const ClipCase cases[] = {
        {"rectangle cuts the line", {5, 5, 23, 40}, false, {}},
        {"rectangle cuts the rows", {5, 5, 60, 12}, false, {}},
        {"context clip inside", {5, 5, 60, 40}, true, {8, 7, 20, 11}},
        {"both", {5, 5, 18, 40}, true, {12, 0, 60, 9}},
        {"clip off the surface", {5, 5, 60, 40}, true, {-100, -100, 7, 7}},
        {"empty clip", {5, 5, 60, 40}, true, {20, 20, 20, 20}},
    };
    Font font = MakeFont(-10);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas surface(60, 40, kFill);
        HRGN region = nullptr;
        if (c.contextClip) {
            region = CreateRectRgnIndirect(&c.clip);
            // SelectClipRgn works with a copy, so the region still belongs to the test and is
            // deleted after drawing.
            ASSERT_NE(SelectClipRgn(surface.dc(), region), RGN_ERROR);
        }
        // OPAQUE paints the whole line box, not just the glyphs, which is what lets the loop below
        // expect a change at each pixel of it.
        surface.Draw(font.get(), u"abcd\nef", c.drawRect, 0, kInk, OPAQUE, RGB(0, 0, 200));
        if (region != nullptr) {
            SelectClipRgn(surface.dc(), nullptr);
            DeleteObject(region);
        }
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 60; ++x) {
                const RECT& r = c.drawRect;
                bool allowed = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                if (c.contextClip)
                    allowed = allowed && x >= c.clip.left && x < c.clip.right && y >= c.clip.top &&
                              y < c.clip.bottom;
                // The two line boxes: 20 x 10 at (5, 5) and 10 x 10 at (5, 15).
                const bool lineBox = (y >= 5 && y < 15 && x >= 5 && x < 25) ||
                                     (y >= 15 && y < 25 && x >= 5 && x < 15);
                // The equality checks both directions: no change outside the allowed area and no
                // gap inside it. ASSERT stops at the first wrong pixel instead of reporting up to
                // 2400.
                ASSERT_EQ(surface.At(x, y) != kFill, allowed && lineBox)
                    << "at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(DrawText, BottomUpSectionsStoreTheTopRowLast) {
    BITMAPINFO info{};
    // A positive height, here 4, makes the section bottom-up; a negative one would store the top
    // row first.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previousBitmap = SelectObject(dc, dib);
    Font font = MakeFont(-1); // one-pixel boxes, one per character
    HGDIOBJ previousFont = SelectObject(dc, font.get());
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    RECT rect{2, 0, 8, 4};
    DrawTextW(dc, AsWide(u"x"), 1, &rect, 0); // ink at (2, 0), the top row
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // 8 pixels of 3 bytes make 24, already a multiple of four, so rows have no padding and the top
    // row starts at byte 72.
    const std::uint8_t* topRow = bytes + 3 * 24; // stride 24, rows bottom first
    // Pixel 2 starts at byte 2 * 3 = 6, and a 24-bit section stores blue, green, red, so RGB(1, 2,
    // 3) reads back as 3, 2, 1.
    EXPECT_EQ(topRow[6], 3);
    EXPECT_EQ(topRow[7], 2);
    EXPECT_EQ(topRow[8], 1);
    // Of the 4 * 24 = 96 bytes only the three of that pixel may be non-zero.
    EXPECT_EQ(std::count(bytes, bytes + 96, 0), 93);
    // The previous objects go back first, because a bitmap or font should not be deleted while a
    // context has it selected. The bits belong to the section, so they are read before it is
    // deleted.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    DeleteObject(dib);
}

} // namespace
} // namespace vuveza::test
