// The shared text helpers: letter case is ASCII only, trimming takes every byte up to 32, the
// UTF conversions replace what is malformed, and the multibyte conversion says when a code
// page refuses. Run against the Linux stand-in and, under wine, the real MultiByteToWideChar.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using namespace vuveza::platform;

TEST(Text, LetterCaseIsAsciiOnly) {
    EXPECT_EQ(FoldedAscii("MaxFontHeight \xC4\xD6 [Z]"), "maxfontheight \xC4\xD6 [z]");
    EXPECT_TRUE(EqualsIgnoringAsciiCase("NumberOfTags", "NUMBEROFTAGS"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Tag", "Tags"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\xC4", "\xE4")); // Latin-1 letters are not folded
    EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));       // nor what sits next to A and a
    // The registry's order: upper case, so what sits between Z and a sorts after the letters.
    EXPECT_TRUE(LessIgnoringAsciiCase("clsid", "CLSIDs"));
    EXPECT_FALSE(LessIgnoringAsciiCase("CLSID", "clsid"));
    EXPECT_TRUE(LessIgnoringAsciiCase("aZ", "a_"));
    EXPECT_TRUE(LessIgnoringAsciiCase("az", "a_"));
    EXPECT_TRUE(LessIgnoringAsciiCase("a\x7F", "a\x80")); // bytes compare unsigned
}

TEST(Text, TrimmingTakesBlanksAndControlsAtBothEnds) {
    EXPECT_EQ(TrimControlsAndBlanks(" \t\r\n\x01 CT \x1F\x20"), "CT");
    EXPECT_EQ(TrimControlsAndBlanks("a b"), "a b");
    EXPECT_EQ(TrimControlsAndBlanks(std::string_view("\0x\0", 3)), "x");
    EXPECT_EQ(TrimControlsAndBlanks("\x7F\xA0"), "\x7F\xA0"); // only codes up to 32
    EXPECT_EQ(TrimControlsAndBlanks("  "), "");
}

TEST(Text, UtfRoundTripsAndReplacesWhatIsMalformed) {
    EXPECT_EQ(Utf8ToUtf16("W\xC3\xA4ng \xE7\x8E\x8B \xF0\x9F\x98\x80"),
              u"W\u00E4ng \u738B \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"W\u00E4ng \u738B \U0001F600"),
              "W\xC3\xA4ng \xE7\x8E\x8B \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xC3"),
              u"a\uFFFDb\uFFFD"); // stray and cut bytes
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF\xED\xA0\x80"),
              u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"); // overlong, surrogate
    const std::u16string lone = std::u16string(1, char16_t(0xD800)) + u"x" + char16_t(0xDC00);
    EXPECT_EQ(Utf16ToUtf8(lone), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf32(lone + u"\U0001F600"), U"\uFFFDx\uFFFD\U0001F600");
}

TEST(Text, Utf8TextMayEndInsideItsLastCharacterOnly) {
    const struct {
        const char* bytes;
        bool utf8;
    } cases[] = {
        {"", true},
        {"W\xC3\xA4ng \xE7\x8E\x8B \xF0\x9F\x98\x80", true},
        {"ab\xE7\x8E", true}, // cut inside its last character
        {"ab\xF0\x9F\x98", true},
        {"M\xFCller", false},
        {"\xE7\x8E"
         "a",
         false}, // a character cut in the middle
        {"\x80", false},
        {"\xC0\xAF", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"a\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8) << c.bytes;
}

TEST(Text, MultiByteConversionSaysWhenTheCodePageRefuses) {
    EXPECT_EQ(MultiByteToUtf16(28591, "M\xFCller"), u"M\u00FCller");
    EXPECT_EQ(MultiByteToUtf16(CP_UTF8, "\xE7\x8E\x8B"), u"\u738B");
    EXPECT_EQ(MultiByteToUtf16(28591, ""), u"");
    EXPECT_EQ(MultiByteToUtf16(12345, "x"), std::nullopt);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
