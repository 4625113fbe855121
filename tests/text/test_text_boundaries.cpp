// The grapheme cluster boundaries against every case of the Unicode Character Database's
// GraphemeBreakTest.txt, and the right-to-left characters the cutting of notes keeps whole.
#include "text/TextBoundaries.h"

#include "vuveza/test/InstalledFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using vuveza::text::GraphemeBoundaries;
using vuveza::text::IsRightToLeft;

// Code points from U+10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
// bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& text, char32_t c) {
    if (c >= 0x10000) {
        text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        text += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        text += static_cast<char16_t>(c);
    }
}

// Each line is "÷ 0020 × 0308 ÷ #...": code points, and between them ÷ (a boundary) or × (none).
TEST(TextBoundaries, GraphemeClustersAreThoseOfUnicodesOwnTests) {
    std::ifstream file(VUVEZA_UNICODE_DATA "/auxiliary/GraphemeBreakTest.txt");
    VUVEZA_REQUIRE_INSTALLED(file.good(), "unicode-data's GraphemeBreakTest.txt");
    std::string line;
    int cases = 0;
    while (std::getline(file, line)) {
        // With no # in the line, find returns npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream tokens(line);
        std::u16string text;
        std::vector<std::size_t> expected;
        for (std::string token; tokens >> token;) {
            // A boundary is recorded as the number of UTF-16 units gathered so far, so "÷ 0020 ×
            // 0308 ÷" expects 0 and 2, both ends included.
            if (token == "\xC3\xB7") // ÷
                expected.push_back(text.size());
            else if (token != "\xC3\x97") // ×
                AppendUtf16(text, static_cast<char32_t>(std::stoul(token, nullptr, 16)));
        }
        EXPECT_EQ(GraphemeBoundaries(text), expected) << line;
        ++cases;
    }
    // Without this, a file that yields no cases would pass with nothing compared.
    EXPECT_GT(cases, 500); // the whole file was read
}

TEST(TextBoundaries, MarksSurrogatesAndEmptyText) {
    EXPECT_TRUE(GraphemeBoundaries(u"").empty());
    // Offsets count UTF-16 units, so the combining accent here and the surrogate pair below each
    // push the next boundary to 2.
    EXPECT_EQ(GraphemeBoundaries(u"e\u0301x"), (std::vector<std::size_t>{0, 2, 3}));
    EXPECT_EQ(GraphemeBoundaries(u"\U0001F600a"), (std::vector<std::size_t>{0, 2, 3}));
    // An unpaired surrogate counts as a cluster of its own; the closing 0 only ends the string.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(GraphemeBoundaries(lone), (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(TextBoundaries, RightToLeftIsHebrewArabicAndTheirKin) {
    for (const char32_t c : {U'\u05D0', U'\u0627', U'\u0710', U'\u200F', U'\uFB1D', U'\U00010800'})
        EXPECT_TRUE(IsRightToLeft(c)) << std::hex << static_cast<unsigned>(c);
    // The Arabic-Indic digit U+0660 and the vowel mark U+064B belong to Arabic script, yet Unicode
    // gives neither a strong right-to-left class.
    for (const char32_t c : {U'a', U'1', U'\u0660', U' ', U'\u064B', U'\u5C71', U'\u2026'})
        EXPECT_FALSE(IsRightToLeft(c)) << std::hex << static_cast<unsigned>(c);
}

} // namespace
