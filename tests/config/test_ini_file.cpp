// The INI reader's rules: trimming, comments, sections and keys without letter case, the last
// occurrence winning, the integer syntax and the quote stripping of text keys.
#include "vuveza/IniFile.h"

#include <gtest/gtest.h>

using vuveza::config::IniFile;

namespace {

// The input mixes \r\n, \n and a lone \r, and each ends a line: "Tag=1\r[general]" must give the
// value 1 and then open a third section.
TEST(IniFile, ReadsSectionsAndKeysAsTheComponentDoes) {
    const IniFile file = IniFile::Parse("ignored=before any section\r\n"
                                        "  [ General ]  \r\n"
                                        "; a comment line\n"
                                        "\tMaxFontHeight = 14 \n"
                                        "no equals sign here\n"
                                        "FontName=\"  Arial  \"\n"
                                        "Empty=\n"
                                        "maxfontheight=16\n"
                                        "Formula=a=b\n"
                                        "[Tag]\n"
                                        "Tag=1\r"
                                        "[general]\n"
                                        "Description=last general\n");
    // A repeated name is not merged into the earlier section, so [General], [Tag] and [general]
    // count as three. The assertion stops the test before the indexing below could run past the
    // end.
    ASSERT_EQ(file.Sections().size(), 3u);
    EXPECT_EQ(file.Sections()[0].name, "General");
    EXPECT_EQ(file.Sections()[1].name, "Tag");
    // Lookups see the last section of a name, so the first General is hidden.
    EXPECT_EQ(file.ReadString("GENERAL", "Description", "?"), "last general");
    // The last [general] holds only Description, and a lookup does not fall back to the hidden
    // section for a key it lacks.
    EXPECT_FALSE(file.HasKey("General", "MaxFontHeight"));
    const IniFile::Section& first = file.Sections()[0];
    // The comment line and the line without an equals sign leave no entry, while both spellings of
    // MaxFontHeight keep one each, at indexes 0 and 3.
    ASSERT_EQ(first.entries.size(), 5u);
    EXPECT_EQ(first.entries[0].value, "14");
    // Parsing trims around the value but keeps the quotes, which protect the blanks inside them.
    EXPECT_EQ(first.entries[1].value, "\"  Arial  \"");
    EXPECT_EQ(first.entries[2].value, "");
    // Only the first equals sign splits a line.
    EXPECT_EQ(first.entries[4].value, "a=b");
    EXPECT_EQ(file.ReadInteger("tag", "TAG", 0), 1);
    EXPECT_EQ(file.ReadString("missing", "key", "fallback"), "fallback");
}

TEST(IniFile, LastKeyOfASectionCountsAndEmptyValuesExist) {
    const IniFile file = IniFile::Parse("[S]\nKey=1\nkey=2\nBlank=\n");
    EXPECT_EQ(file.ReadInteger("s", "KEY", 0), 2);
    EXPECT_TRUE(file.HasKey("S", "Blank"));
    EXPECT_EQ(file.ReadString("S", "Blank", "default"), "");
    // An empty value is no integer, so the default 7 comes back, although ReadString above returns
    // the empty text.
    EXPECT_EQ(file.ReadInteger("S", "Blank", 7), 7);
}

// Hexadecimal digits may fill all 32 bits and wrap into the sign, so 0xFFFFFFFF is -1, but decimal
// 2147483648 is refused as out of range.
TEST(IniFile, IntegerSyntax) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"-12", -12},
        {"0x00100010", 0x00100010},
        {"0X0000FF", 0xFF},
        {"$FFFFFF", 0xFFFFFF},
        {"0xFFFFFFFF", -1},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"+5", std::nullopt},
        {"true", std::nullopt},
        {"\"12\"", std::nullopt},
        {"1 2", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IniFile::ParseInteger(c.text), c.value);
    }
}

TEST(IniFile, QuotedTextLosesItsFirstAndLastCharacter) {
    EXPECT_EQ(IniFile::Unquote("\"CT\""), "CT");
    // The characters are dropped without checking that they are quotes, so a bare two-letter text
    // vanishes.
    EXPECT_EQ(IniFile::Unquote("CT"), "");
    EXPECT_EQ(IniFile::Unquote("\"Zoom: \""), "Zoom: ");
    EXPECT_EQ(IniFile::Unquote("\""), "");
    EXPECT_EQ(IniFile::Unquote(""), "");
}

} // namespace
