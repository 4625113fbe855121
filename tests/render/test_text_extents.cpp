// The text extents of the stand-in are those of GDI: one table of GetTextExtentPoint32W answers
// for Arial (Liberation Sans on Linux and under wine, where it stands in for Arial) that both
// targets must give. It holds what a fit depends on: advances rounded per glyph and no kerning
// or optional ligatures ("AVATAR To", "11", "fi"), the cell height from the rounded ascent and
// descent of a character height, the whole-pixel em of a cell height, bold's wider glyphs, and
// CJK characters from the fallback face.
#include "vuveza/test/PlatformUnderTest.h"

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vuveza::test {
namespace {

struct Extent {
    std::u16string text;
    LONG height; // the LOGFONTA height: negative a character height, positive a cell height
    LONG weight;
    LONG cx;
    LONG cy;
};

// What wine's GDI answers with Liberation Sans for Arial. The CJK row is left out in bold and
// at cell heights, where wine sizes its linked CJK face by that face's own metrics.
const Extent kExtents[] = {
    {u"CompressedSamples CT1", -9, 400, 110, 10},
    {u"CompressedSamples CT1", -12, 400, 144, 14},
    {u"CompressedSamples CT1", -16, 400, 189, 17},
    {u"CompressedSamples CT1", -18, 400, 211, 20},
    {u"CompressedSamples CT1", -16, 700, 199, 17},
    {u"CompressedSamples CT1", 12, 400, 129, 12},
    {u"CompressedSamples CT1", 17, 700, 181, 17},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", -9, 400, 126, 10},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", -12, 400, 159, 14},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", -16, 400, 212, 17},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", -18, 400, 237, 20},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", -16, 700, 220, 17},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", 12, 400, 142, 12},
    {u"Kernel: STANDARD  Tilt: 0.0\u00b0", 17, 700, 205, 17},
    {u"1/1/2015 11:11:11", -9, 400, 75, 10},
    {u"1/1/2015 11:11:11", -12, 400, 99, 14},
    {u"1/1/2015 11:11:11", -16, 400, 128, 17},
    {u"1/1/2015 11:11:11", -18, 400, 145, 20},
    {u"1/1/2015 11:11:11", -16, 700, 130, 17},
    {u"1/1/2015 11:11:11", 12, 400, 87, 12},
    {u"1/1/2015 11:11:11", 17, 700, 118, 17},
    {u"AVATAR To Wj", -9, 400, 65, 10},
    {u"AVATAR To Wj", -12, 400, 82, 14},
    {u"AVATAR To Wj", -16, 400, 112, 17},
    {u"AVATAR To Wj", -18, 400, 124, 20},
    {u"AVATAR To Wj", -16, 700, 116, 17},
    {u"AVATAR To Wj", 12, 400, 74, 12},
    {u"AVATAR To Wj", 17, 700, 107, 17},
    {u"office fit", -9, 400, 34, 10},
    {u"office fit", -12, 400, 41, 14},
    {u"office fit", -16, 400, 54, 17},
    {u"office fit", -18, 400, 62, 20},
    {u"office fit", -16, 700, 60, 17},
    {u"office fit", 12, 400, 37, 12},
    {u"office fit", 17, 700, 57, 17},
    {u"ST: 5.0 mm  SL: -77.2 mm", -9, 400, 113, 10},
    {u"ST: 5.0 mm  SL: -77.2 mm", -12, 400, 139, 14},
    {u"ST: 5.0 mm  SL: -77.2 mm", -16, 400, 183, 17},
    {u"ST: 5.0 mm  SL: -77.2 mm", -18, 400, 211, 20},
    {u"ST: 5.0 mm  SL: -77.2 mm", -16, 700, 190, 17},
    {u"ST: 5.0 mm  SL: -77.2 mm", 12, 400, 127, 12},
    {u"ST: 5.0 mm  SL: -77.2 mm", 17, 700, 177, 17},
    {u"Yamada Tarou \\ \u5c71\u7530 \u592a\u90ce", -9, 400, 109, 10},
    {u"Yamada Tarou \\ \u5c71\u7530 \u592a\u90ce", -12, 400, 141, 14},
    {u"Yamada Tarou \\ \u5c71\u7530 \u592a\u90ce", -16, 400, 186, 17},
    {u"Yamada Tarou \\ \u5c71\u7530 \u592a\u90ce", -18, 400, 211, 20},
};

TEST(TextExtents, AreThoseOfGdiForTheSameFaceAndSize) {
    if (!kLinuxStandIn && !RunningUnderWine())
        GTEST_SKIP() << "Windows draws Arial with its own face, not Liberation Sans";
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    for (const Extent& row : kExtents) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - kExtents) << ": height " << row.height
                                        << ", weight " << row.weight);
        LOGFONTA description{};
        description.lfHeight = row.height;
        description.lfWeight = row.weight;
        std::strcpy(description.lfFaceName, "Arial");
        const HFONT font = CreateFontIndirectA(&description);
        ASSERT_NE(font, nullptr);
        const HGDIOBJ previous = SelectObject(screen, font);
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(screen, AsWide(row.text.c_str()),
                                          static_cast<int>(row.text.size()), &size));
        EXPECT_EQ(size.cx, row.cx);
        EXPECT_EQ(size.cy, row.cy);
        SelectObject(screen, previous);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, screen);
}

} // namespace
} // namespace vuveza::test
