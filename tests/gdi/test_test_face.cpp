// The deterministic face: the metrics other areas' layout tests rely on.
#include "GdiTest.h"

namespace vuveza::test {
namespace {

// One requested height and the cell height h that the face must give for it.
struct HeightCase {
    int lfHeight;
    int cell; // h
};

TEST(TestFace, MetricsFollowTheCellHeight) {
    // The sign makes no difference, as -16 and 16 both give 16, and a height of 0 also gives 16.
    const HeightCase cases[] = {{-16, 16}, {16, 16}, {0, 16},   {-1, 1},
                                {2, 2},    {-5, 5},  {-37, 37}, {100, 100}};
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.lfHeight);
        // Half the cell, rounded up: 5 gives 3, 37 gives 19, and 1 still gives 1 rather than 0.
        const int advance = (c.cell + 1) / 2;
        // Neither weight nor slant may change a metric, so each combination is held to the same
        // numbers.
        for (const int weight : {FW_NORMAL, FW_BOLD}) {
            for (const bool italic : {false, true}) {
                Font font = MakeFont(c.lfHeight, kTestFace, weight, italic);
                Screen screen(font.get());
                EXPECT_EQ(screen.Extent(u"abc").cx, 3 * advance);
                EXPECT_EQ(screen.Extent(u"abc").cy, c.cell);
                EXPECT_EQ(screen.Extent(u"").cx, 0);
                // Every code unit advances, surrogates and spaces included; line breaks do not.
                EXPECT_EQ(screen.Extent(u"a \U0001F600\r\n").cx, 4 * advance);
                // The widest line, "cde", sets the width. "\r\n" counts as one break, so the text
                // has three lines.
                EXPECT_EQ(screen.Block(u"ab\ncde\r\nf").cx, 3 * advance);
                EXPECT_EQ(screen.Block(u"ab\ncde\r\nf").cy, 3 * c.cell);
                // A lone "\r" breaks too, and the empty line between the two "\n" counts: a, b,
                // empty, c.
                EXPECT_EQ(screen.Block(u"a\rb\n\nc").cy, 4 * c.cell);
                // A break at the end opens a second, empty line.
                EXPECT_EQ(screen.Block(u"trailing\n").cy, 2 * c.cell);
                EXPECT_EQ(screen.Block(u"").cx, 0);
                EXPECT_EQ(screen.Block(u"").cy, 0);
            }
        }
    }
}

TEST(TestFace, FaceNameIgnoresCaseAndHeightsAreClamped) {
    Font lower = MakeFont(-10, "vuveza test box");
    EXPECT_EQ(Screen(lower.get()).Extent(u"ab").cx, 10);
    Font absurd = MakeFont(-2000000000);
    EXPECT_EQ(Screen(absurd.get()).Extent(u"a").cy, 2048);
    // INT32_MIN has no positive counterpart in 32 bits, so it checks that taking the magnitude
    // does not overflow before the clamp.
    Font lowest = MakeFont(INT32_MIN);
    EXPECT_EQ(Screen(lowest.get()).Extent(u"a").cy, 2048);
}

// Ink: boxes max(a - 1, 1) wide over the ascent rows, spaces blank; opaque mode fills each
// line's box with the background, nothing else.
TEST(TestFace, GlyphBoxesHaveKnownEdges) {
    const COLORREF fill = RGB(7, 7, 7);
    const COLORREF ink = RGB(255, 0, 0);
    const COLORREF paper = RGB(0, 0, 255);
    Font font = MakeFont(-10); // a = 5, ascent 8, descent 2
    Canvas surface(40, 30, fill);
    const int height =
        surface.Draw(font.get(), u"a b\nc", RECT{3, 4, 40, 30}, 0, ink, OPAQUE, paper);
    // Two lines of 10 rows each.
    EXPECT_EQ(height, 20);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const int line = (y - 4) / 10;
            const int row = (y - 4) % 10;
            const int column = x - 3;
            // "a b" takes 3 * 5 pixels, "c" takes 5.
            const int widthOfLine = line == 0 ? 15 : 5;
            COLORREF expected = fill;
            if (y >= 4 && line < 2 && column >= 0 && column < widthOfLine) {
                const int glyph = column / 5;
                const bool blank = line == 0 && glyph == 1; // the space
                // Of each 5-pixel cell, columns 0 to 3 in rows 0 to 7 are ink; column 4 and the
                // descent rows 8 and 9 show paper.
                expected = !blank && column % 5 < 4 && row < 8 ? ink : paper;
            }
            // ASSERT ends the test at the first wrong pixel instead of reporting up to 1200 of
            // them.
            ASSERT_EQ(surface.At(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

} // namespace
} // namespace vuveza::test
