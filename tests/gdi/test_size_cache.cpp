// The outline sizes behind realised fonts (a face file at one em size and style, with its
// glyphs) are shared between a bounded cache and the fonts that draw with them: walking through
// thousands of heights and styles leaves no more sizes than the cache's limit or the realised
// fonts' own, none twice, and a font kept through the walk, or realised again after its sizes
// went, draws what it drew before.
#include "GdiTest.h"

#include "platform/linux/gdi_diagnostics.h"

#include <algorithm>

namespace vuveza::test {
namespace {

using vuveza::gdi::CountOutlineSizes;
using vuveza::gdi::OutlineSizeCounts;

// Realised fonts that no handle holds are kept up to this many, each with the sizes it used.
constexpr std::size_t kRealisedFontsKept = 1024;

struct Sample {
    const char* face;
    int height;
    int weight;
    bool italic;
};

// Latin, a Hebrew run and a CJK character, so each font holds fallback sizes beside its own.
const std::u16string kText = u"Name^\u05E9\u05E8 \u5C71 Ag";

std::vector<COLORREF> Drawn(HFONT font) {
    Canvas canvas(160, 40, RGB(0, 0, 0));
    canvas.Draw(font, kText, RECT{2, 2, 160, 40}, 0, RGB(255, 255, 255), TRANSPARENT);
    return canvas.Pixels();
}

TEST(SizeCache, StaysBoundedAndFontsDrawTheSameAfterEviction) {
    vuveza::gdi::FlushFontCaches();                            // what is counted is the walk's own
    const Sample kept{"Arial", -15, FW_NORMAL, false};         // its handle lives through the walk
    const Sample again{"Times New Roman", -17, FW_BOLD, true}; // deleted, realised again after
    Font keptFont = MakeFont(kept.height, kept.face, kept.weight, kept.italic);
    const std::vector<COLORREF> keptBefore = Drawn(keptFont.get());
    std::vector<COLORREF> againBefore;
    {
        Font font = MakeFont(again.height, again.face, again.weight, again.italic);
        againBefore = Drawn(font.get());
    }
    ASSERT_NE(keptBefore, std::vector<COLORREF>(keptBefore.size(), RGB(0, 0, 0)));

    // Far more distinct sizes than the cache and the realised fonts together keep, each drawn.
    // A sized face no font reports as let go of is never freed, so a font that failed to hold
    // a fallback size would leave it for good; one that the cache freed while a font still held
    // it would be drawn from freed memory below.
    std::size_t walked = 0;
    std::size_t mostAlive = 0;
    for (const char* face : {"", "Arial", "Times New Roman"}) {
        for (const int weight : {FW_NORMAL, FW_BOLD}) {
            for (const bool italic : {false, true}) {
                for (int height = 5; height < 205; ++height, ++walked) {
                    Font font = MakeFont(height, face, weight, italic);
                    Canvas canvas(24, 24, RGB(0, 0, 0));
                    canvas.Draw(font.get(), u"Ag\u5C71", RECT{0, 0, 24, 24}, 0, RGB(255, 255, 255),
                                TRANSPARENT);
                    const OutlineSizeCounts counts = CountOutlineSizes();
                    ASSERT_EQ(counts.alive, counts.cached) << "a size made twice or lost";
                    mostAlive = std::max(mostAlive, counts.alive);
                }
            }
        }
    }
    const std::size_t limit = CountOutlineSizes().cacheLimit;
    ASSERT_GT(walked, limit + kRealisedFontsKept);
    // The walk's fonts hold two sizes each, their own and the CJK fallback's at their em size
    // (cell heights: each face has its own), the two first fonts theirs and their fallbacks'.
    EXPECT_LE(mostAlive, std::max(limit, 2 * kRealisedFontsKept + 6));

    EXPECT_EQ(Drawn(keptFont.get()), keptBefore);
    Font font = MakeFont(again.height, again.face, again.weight, again.italic);
    EXPECT_EQ(Drawn(font.get()), againBefore);
}

} // namespace
} // namespace vuveza::test
