// Real faces through fontconfig, FreeType, HarfBuzz and FriBidi: the patient names of pydicom's
// character set samples show real glyphs from faces that have them, right-to-left text comes
// out in visual order, and what is measured is what is drawn.
#include "GdiTest.h"

#include "platform/linux/gdi_diagnostics.h"

#include <algorithm>
#include <set>

namespace vuveza::test {
namespace {

using vuveza::gdi::GlyphReport;
using vuveza::gdi::InspectLine;

struct Name {
    const char* sample; // the pydicom file the name comes from
    std::u16string text;
    const char* faceOfTheScript; // the family that must draw the non-Latin characters, or null
    bool rightToLeft;
};

const Name kNames[] = {
    {"chrH31 (Japanese)",
     u"Yamada^Tarou=\u5C71\u7530^\u592A\u90CE=\u3084\u307E\u3060^\u305F\u308D\u3046",
     "WenQuanYi Micro Hei", false},
    {"chrI2 (Korean)", u"Hong^Gildong=\u6D2A^\u5409\u6D1E=\uD64D^\uAE38\uB3D9",
     "WenQuanYi Micro Hei", false},
    {"chrX1 (Chinese)", u"Wang^XiaoDong=\u738B^\u5C0F\u6771", "WenQuanYi Micro Hei", false},
    {"chrArab (Arabic)", u"\u0642\u0628\u0627\u0646\u064A^\u0644\u0646\u0632\u0627\u0631", nullptr,
     true},
    {"chrHbrw (Hebrew)", u"\u05E9\u05E8\u05D5\u05DF^\u05D3\u05D1\u05D5\u05E8\u05D4", nullptr, true},
    {"chrGreek (Greek)", u"\u0394\u03B9\u03BF\u03BD\u03C5\u03C3\u03B9\u03BF\u03C2", "DejaVu Sans",
     false},
    {"chrRuss (Cyrillic)", u"\u041B\u044E\u043Ace\u043C\u0431yp\u0433", "DejaVu Sans", false},
    {"Thai", u"\u0E2A\u0E21\u0E0A\u0E32\u0E22", nullptr, false},
};

int InkedPixels(const Canvas& surface, COLORREF fill) {
    int inked = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            inked += surface.At(x, y) != fill;
    return inked;
}

TEST(RealFonts, NamesShowRealGlyphsFromFacesThatHaveThem) {
    Font font = MakeFont(-20, "");
    Screen screen(font.get());
    for (const Name& name : kNames) {
        SCOPED_TRACE(name.sample);
        const std::vector<GlyphReport> glyphs = InspectLine(screen.dc(), name.text);
        ASSERT_FALSE(glyphs.empty());
        std::set<std::string> families;
        for (const GlyphReport& glyph : glyphs) {
            EXPECT_FALSE(glyph.missing)
                << "missing glyph for character " << glyph.cluster << " from " << glyph.family;
            families.insert(glyph.family);
        }
        if (name.faceOfTheScript != nullptr) {
            EXPECT_TRUE(families.count(name.faceOfTheScript)) << *families.begin();
        }

        // Coverage: a real name inks a fair share of its box (empty boxes or blanks would not).
        const SIZE extent = screen.Extent(name.text);
        Canvas surface(extent.cx + 8, extent.cy + 8, RGB(0, 0, 0));
        surface.Draw(font.get(), name.text, RECT{4, 4, extent.cx + 4, extent.cy + 4}, 0,
                     RGB(255, 255, 255), TRANSPARENT);
        EXPECT_GT(InkedPixels(surface, RGB(0, 0, 0)), extent.cx * extent.cy / 8);
    }
}

TEST(RealFonts, RightToLeftRunsComeOutInVisualOrder) {
    Font font = MakeFont(-20, "");
    Screen screen(font.get());
    for (const Name& name : kNames) {
        if (!name.rightToLeft)
            continue;
        SCOPED_TRACE(name.sample);
        const std::vector<GlyphReport> glyphs = InspectLine(screen.dc(), name.text);
        // Left to right on screen is last to first in the text.
        EXPECT_EQ(glyphs.front().cluster, name.text.size() - 1);
        EXPECT_EQ(glyphs.back().cluster, 0u);
        for (std::size_t i = 1; i < glyphs.size(); ++i)
            EXPECT_LE(glyphs[i].cluster, glyphs[i - 1].cluster);
    }
    // In a left-to-right line the Hebrew run keeps its place and is reversed within itself.
    const std::u16string mixed = u"ID 42 \u05E9\u05E8\u05D5\u05DF";
    std::vector<std::uint32_t> clusters;
    for (const GlyphReport& glyph : InspectLine(screen.dc(), mixed))
        clusters.push_back(glyph.cluster);
    EXPECT_EQ(clusters, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 9, 8, 7, 6}));
}

// Opaque drawing fills each line's box with the background: its width is the measured extent.
// The ink is drawn in the surface's own colour, so ink reaching past the box leaves no trace and
// every column of the box keeps some pure background.
TEST(RealFonts, ExtentEqualsTheDrawnWidth) {
    const COLORREF fill = RGB(0, 0, 0);
    const COLORREF paper = RGB(0, 0, 255);
    for (const char* face : {"", "Arial", "Times New Roman", "Courier New"}) {
        for (const bool bold : {false, true}) {
            Font font = MakeFont(-17, face, bold ? FW_BOLD : FW_NORMAL);
            Screen screen(font.get());
            for (const Name& name : kNames) {
                SCOPED_TRACE(testing::Message() << face << (bold ? " bold " : " ") << name.sample);
                const SIZE extent = screen.Extent(name.text);
                EXPECT_EQ(screen.Block(name.text).cx, extent.cx);
                Canvas surface(extent.cx + 40, extent.cy, fill);
                surface.Draw(font.get(), name.text, RECT{10, 0, extent.cx + 40, extent.cy}, 0, fill,
                             OPAQUE, paper);
                int left = surface.width();
                int right = 0;
                for (int x = 0; x < surface.width(); ++x) {
                    for (int y = 0; y < extent.cy; ++y) {
                        if (surface.At(x, y) == paper) {
                            left = std::min(left, x);
                            right = x + 1;
                        }
                    }
                }
                EXPECT_EQ(left, 10);
                EXPECT_EQ(right - left, extent.cx);
            }
        }
    }
}

TEST(RealFonts, FacesResolveAsOnWindows) {
    const std::pair<const char*, const char*> faces[] = {
        {"", "DejaVu Sans"},
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
    };
    for (const auto& [asked, resolved] : faces) {
        SCOPED_TRACE(asked);
        Font font = MakeFont(-12, asked);
        Screen screen(font.get());
        const auto glyphs = InspectLine(screen.dc(), u"A");
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].family, resolved);
    }
}

TEST(RealFonts, HeightsWeightsAndShapingFollowGdi) {
    for (const char* face : {"", "Arial"}) {
        SCOPED_TRACE(face);
        // A positive height is the cell, a negative one the em: the cell is taller than the em.
        for (const int height : {9, 16, 23, 40}) {
            Font cell = MakeFont(height, face);
            Font em = MakeFont(-height, face);
            EXPECT_EQ(Screen(cell.get()).Extent(u"x").cy, height);
            EXPECT_GT(Screen(em.get()).Extent(u"x").cy, height);
        }
        Font standard = MakeFont(0, face);
        EXPECT_EQ(Screen(standard.get()).Extent(u"x").cy, 16);

        Font font = MakeFont(-30, face);
        Screen screen(font.get());
        // As in GDI, Latin text is not kerned (A and V keep their advances); a combining accent
        // takes no room of its own.
        EXPECT_EQ(screen.Extent(u"AV").cx, screen.Extent(u"A").cx + screen.Extent(u"V").cx);
        EXPECT_EQ(screen.Extent(u"e\u0301").cx, screen.Extent(u"e").cx);
    }
    // Bold is wider: a real bold face, and a synthesised one for CJK (no bold face there).
    for (const std::u16string text : {u"Bold text", u"\u5C71\u7530\u592A\u90CE"}) {
        Font normal = MakeFont(-20, "", FW_NORMAL);
        Font bold = MakeFont(-20, "", FW_BOLD);
        EXPECT_GT(Screen(bold.get()).Extent(text).cx, Screen(normal.get()).Extent(text).cx);
    }
}

// Hostile sizes: heights are clamped, huge glyphs are drawn without being kept, long texts are
// shaped without being cached; all of it measures consistently and draws in bounds.
TEST(RealFonts, AbsurdHeightsAndLongTextsStayBounded) {
    Font huge = MakeFont(-2000000000, "");
    Canvas surface(64, 64, RGB(0, 0, 0));
    for (int i = 0; i < 2; ++i)
        surface.Draw(huge.get(), u"W\u5C71", RECT{-500, -900, 64, 64}, 0, RGB(255, 255, 255),
                     TRANSPARENT);
    EXPECT_GT(Screen(huge.get()).Extent(u"W").cy, 2048);

    Font font = MakeFont(-12, "");
    Screen screen(font.get());
    const std::u16string unit = u"Name^\u05E9\u05E8 \u5C71 ";
    std::u16string longText;
    for (int i = 0; i < 4000; ++i)
        longText += unit;
    const LONG width = screen.Extent(longText).cx;
    EXPECT_GT(width, 4000 * screen.Extent(u"Name^").cx);
    EXPECT_EQ(screen.Extent(longText).cx, width);
    EXPECT_EQ(screen.Block(longText).cx, width);
}

// Every pixel a glyph touches is one mix of what was there and the text colour, weighted by the
// glyph's coverage and rounded to nearest; pixels outside the clip keep their values. The
// coverage comes from drawing the same character white on black (where the mix is the coverage
// itself), the mix is checked on a noisy background in black and many colours, with clips that cut
// glyph rows at every length. One character a draw, so no two glyph boxes overlap. The huge size
// makes glyphs that are drawn without being kept, mostly off the canvas.
TEST(RealFonts, GlyphsMixWithTheBackgroundByTheirCoverage) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    std::u16string ascii;
    for (char16_t c = u'!'; c <= u'~'; ++c)
        ascii += c;
    struct Case {
        const char* face;
        int height;
        bool italic;
        RECT place;
        std::u16string characters;
    };
    constexpr int kSize = 48;
    const Case cases[] = {
        {"Arial", -18, false, {6, 6, kSize, kSize}, u"\u00E9\u0416\u05E9\u5C71" + ascii},
        {"Times New Roman", -31, true, {6, 6, kSize, kSize}, ascii},
        {"Arial", -700, false, {-40, -400, kSize, kSize}, u"@M\u5C71"},
    };
    for (const Case& c : cases) {
        Font font = MakeFont(c.height, c.face, FW_NORMAL, c.italic);
        int drawn = 0;
        for (const char16_t character : c.characters) {
            SCOPED_TRACE(testing::Message()
                         << c.face << " " << c.height << " U+" << std::hex << int(character));
            const std::u16string text(1, character);
            Canvas coverage(kSize, kSize, RGB(0, 0, 0));
            coverage.Draw(font.get(), text, c.place, 0, RGB(255, 255, 255), TRANSPARENT);
            ASSERT_GT(InkedPixels(coverage, RGB(0, 0, 0)), 0);
            Canvas mixed(kSize, kSize, 0);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    mixed.Set(x, y, RGB(next(), next(), next()));
            const std::vector<COLORREF> before = mixed.Pixels();
            const RECT clip{6 + drawn % 9, 4 + drawn % 5, kSize - drawn % 23, kSize};
            HRGN region = CreateRectRgnIndirect(&clip);
            ASSERT_NE(SelectClipRgn(mixed.dc(), region), RGN_ERROR);
            const COLORREF random = RGB(next(), next(), next());
            const COLORREF ink = drawn % 3 == 0 ? RGB(0, 0, 0) : random; // black: the shadows
            mixed.Draw(font.get(), text, c.place, 0, ink, TRANSPARENT);
            SelectClipRgn(mixed.dc(), nullptr);
            DeleteObject(region);
            ++drawn;
            const auto mix = [](unsigned under, unsigned over, unsigned a) {
                return (under * (255 - a) + over * a + 127) / 255;
            };
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const COLORREF under = before[static_cast<std::size_t>(y) * kSize + x];
                    const bool inside =
                        x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                    const unsigned a = inside ? GetRValue(coverage.At(x, y)) : 0;
                    const COLORREF expected = RGB(mix(GetRValue(under), GetRValue(ink), a),
                                                  mix(GetGValue(under), GetGValue(ink), a),
                                                  mix(GetBValue(under), GetBValue(ink), a));
                    ASSERT_EQ(mixed.At(x, y), expected) << "at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// A glyph too large to keep is rendered only when some of it can be seen: placed so that just
// its outermost column or row of ink falls into a small canvas, that column or row is drawn
// there exactly as on a canvas that holds the whole glyph.
TEST(RealFonts, HugeGlyphsShowTheEdgeThatFallsInTheView) {
    Font font = MakeFont(-600, "Arial", FW_BOLD, true);
    constexpr int kWhole = 800;
    constexpr int kSmall = 24;
    constexpr int kOrigin = 2 * kSmall; // where the whole canvas draws the glyph
    for (const char16_t* text : {u"@", u"M", u"\u5C71"}) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(text[0]));
        Canvas whole(kWhole, kWhole, RGB(0, 0, 0));
        whole.Draw(font.get(), text, RECT{kOrigin, kOrigin, kWhole, kWhole}, 0, RGB(255, 255, 255),
                   TRANSPARENT);
        const auto inked = [&](int x, int y) { return whole.At(x, y) != RGB(0, 0, 0); };
        RECT ink{kWhole, kWhole, 0, 0};
        POINT leftmost{}, rightmost{}, topmost{}, bottommost{}; // an inked pixel on each edge
        for (int y = 0; y < kWhole; ++y) {
            for (int x = 0; x < kWhole; ++x) {
                if (!inked(x, y))
                    continue;
                if (x < ink.left)
                    ink.left = x, leftmost = {x, y};
                if (x >= ink.right)
                    ink.right = x + 1, rightmost = {x, y};
                if (y < ink.top)
                    ink.top = y, topmost = {x, y};
                if (y >= ink.bottom)
                    ink.bottom = y + 1, bottommost = {x, y};
            }
        }
        // The whole glyph is on the canvas, with room for the small one on every side.
        ASSERT_GE(ink.left, kSmall);
        ASSERT_GE(ink.top, kSmall);
        ASSERT_LE(ink.right, kWhole - kSmall);
        ASSERT_LE(ink.bottom, kWhole - kSmall);
        // Where the small canvas's top-left pixel lies on the whole one: only the ink's last
        // column, first column, last row or first row reaches into it.
        const POINT corners[] = {{rightmost.x, rightmost.y - kSmall / 2},
                                 {leftmost.x - kSmall + 1, leftmost.y - kSmall / 2},
                                 {bottommost.x - kSmall / 2, bottommost.y},
                                 {topmost.x - kSmall / 2, topmost.y - kSmall + 1}};
        for (const POINT& corner : corners) {
            SCOPED_TRACE(testing::Message() << "at (" << corner.x << ", " << corner.y << ")");
            Canvas small(kSmall, kSmall, RGB(0, 0, 0));
            small.Draw(font.get(), text,
                       RECT{kOrigin - corner.x, kOrigin - corner.y, kSmall, kSmall}, 0,
                       RGB(255, 255, 255), TRANSPARENT);
            for (int y = 0; y < kSmall; ++y)
                for (int x = 0; x < kSmall; ++x)
                    ASSERT_EQ(small.At(x, y), whole.At(corner.x + x, corner.y + y))
                        << "at (" << x << ", " << y << ")";
        }
    }
}

} // namespace
} // namespace vuveza::test
