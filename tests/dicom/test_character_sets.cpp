// Specific Character Set decoding: the worked examples, the Japanese, Korean and Chinese
// examples of DICOM's character set annexes written as bytes, delimiters, and hostile values.
#include <gtest/gtest.h>

#include <random>

#include "dicom/TanDicomAnsiToUnicode.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/PlatformUnderTest.h"

using namespace ORN_dicom;
using namespace vuveza::test;
using ORN_string_utils::TanDicomAnsiToUnicode;
using ORN_string_utils::TextDelimiters;

namespace {

// Decodes byte strings under a given Specific Character Set value and compares the UTF-16 result
// with the expected text. Most tests are tables of DecodeCase rows that pass through Check to
// Decode, which makes a new decoder for each call, so no decoder object carries over between rows.
// The last tests call the steps beneath directly: splitting the value into terms, finding a term's
// code page and escape sequence, cutting the bytes into runs, and converting one run. A random
// test checks only memory bounds and the length of the text.
std::u16string Decode(const std::string& charset, const std::string& bytes,
                      TextDelimiters delimiters = TextDelimiters::Values) {
    // An exact-size heap copy, so a read past the value is caught by the sanitizer.
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    return TanDicomAnsiToUnicode().Decode(charset, exact.data(), static_cast<int>(exact.size()),
                                          delimiters);
}

// The defaults let a row stop after its expected text, but the fields are filled in order, so a
// row that sets needsWindowsOnlyPages must spell out its delimiters too. A plain literal ends at
// its first NUL when it becomes a string; rows with NUL bytes therefore pass a length, as in
// std::string(" A\0", 3).
struct DecodeCase {
    const char* what;
    std::string charset;
    std::string bytes;
    std::u16string expected;
    TextDelimiters delimiters = TextDelimiters::Values;
    bool needsWindowsOnlyPages = false; // wine lacks JIS X 0212 in 20932 and code page 54936
};

// Rows that need the missing pages pass silently under wine. The row's name goes into the failure
// message, since the table loops add no other trace.
void Check(const DecodeCase& c) {
    if (c.needsWindowsOnlyPages && RunningUnderWine())
        return;
    EXPECT_EQ(Decode(c.charset, c.bytes, c.delimiters), c.expected) << c.what;
}

} // namespace

TEST(CharacterSets, WorkedExamples) {
    // In "two runs" value 1 is empty, so A is read in the default set; ESC - A then selects Latin
    // 1 and E9 becomes é. ESC $ B belongs to neither listed term in "unlisted escape stays", so
    // its bytes remain as text. The Cyrillic literal is cut before "ce" because c and e are hex
    // digits and would be drawn into the \xDA escape.
    const DecodeCase cases[] = {
        {"Latin 1", "ISO_IR 100", "M\xFCller", u"Müller"},
        {"UTF-8", "ISO_IR 192", "\xC3\xA9", u"é"},
        {"two runs", "\\ISO 2022 IR 100", "A\x1B-A\xE9", u"Aé"},
        {"unlisted escape stays", "ISO 2022 IR 6\\ISO 2022 IR 100", "A\x1B$BC", u"A\u001B$BC"},
        {"two escapes in a row", "ISO 2022 IR 6\\ISO 2022 IR 100", "A\x1B-A\x1B(BB", u"AB"},
        {"escape as the last bytes", "ISO 2022 IR 6\\ISO 2022 IR 100", "AB\x1B-A", u"AB"},
        {"one term keeps padding", "ISO_IR 100", std::string(" A\0", 3),
         std::u16string(u" A\0", 3)},
        {"two terms drop padding", "\\ISO 2022 IR 100", std::string(" A\0 ", 4), u"A"},
        {"only padding keeps its last byte", "\\ISO 2022 IR 100", "   ", u" "},
        {"empty charset value", "", "Ab\xE9", u"Abé"},
        {"value 1 without escapes keeps its page", "ISO_IR 192\\ISO 2022 IR 100",
         "\xC3\xA9\x1B-A\xE9", u"éé"},
        {"Cyrillic", "ISO_IR 144",
         "\xBB\xEE\xDA"
         "ce"
         "\xDC\xD1"
         "yp"
         "\xD3",
         u"Люк"
         "ce"
         "мб"
         "yp"
         "г"},
        {"Greek", "ISO_IR 126", "\xC4\xE9\xEF\xED\xF5\xF3\xE9\xEF\xF2", u"Διονυσιος"},
        {"Hebrew before ISO_IR 13", "ISO_IR 138", "\xF9\xF8\xE5\xEF", u"שרון"},
        {"Arabic", "ISO_IR 127", "\xE2\xC8\xC7\xE6\xEA", u"قباني"},
        {"Thai", "ISO_IR 166", "\xA1\xD2\xC3", u"การ"},
        {"Latin 5", "ISO_IR 148", "\xDD\xFE", u"İş"},
    };
    for (const DecodeCase& c : cases)
        Check(c);
}

// A value that is no UTF-8 under a declared UTF-8 is read as the Latin-1 its writer meant; the
// value beside it, in UTF-8, keeps its own reading.
TEST(CharacterSets, DeclaredUtf8ThatIsNoUtf8ReadsAsLatin1) {
    // One broken sequence changes the reading of the whole value: in C3 41 C3 A9 the first C3
    // lacks its continuation, so the valid pair at the end also turns into two characters, Ã and
    // ©. A sequence that is merely cut off by the end of the value does not count as broken: the
    // last C3 of "Müll" gives U+FFFD and the ü before it survives.
    const DecodeCase cases[] = {
        {"Latin-1 name", "ISO_IR 192", "M\xFCller^J\xFCrgen", u"Müller^Jürgen"},
        {"a stray byte", "ISO_IR 192",
         "\xFF"
         "A",
         u"ÿA"},
        {"a lead byte without its continuation", "ISO_IR 192",
         "\xC3"
         "A\xC3\xA9",
         u"ÃA\u00C3©"},
        {"a surrogate", "ISO_IR 192", "\xED\xA0\x80", u"\u00ED\u00A0\u0080"},
        {"an overlong slash", "ISO_IR 192", "\xC0\xAF", u"\u00C0\u00AF"},
        {"UTF-8 stays UTF-8", "ISO_IR 192", "M\xC3\xBCller", u"Müller"},
        {"UTF-8 cut short stays UTF-8", "ISO_IR 192", "M\xC3\xBCll\xC3", u"Müll\uFFFD"},
        {"another declared set has no such reading", "ISO_IR 101", "\xFC", u"ü"},
    };
    for (const DecodeCase& c : cases)
        Check(c);
}

// The examples of the standard's Japanese, Korean and Chinese annexes, byte for byte.
TEST(CharacterSets, JapaneseKoreanAndChineseExamples) {
    // ESC $ B switches to two-byte characters, so the bytes ;3ED are the pairs 3B33 and 4544, 山
    // and 田, and ESC ( B returns to ASCII before the caret. The Korean and GB 2312 rows keep ASCII
    // beside the two-byte set and repeat the designation after each delimiter that a two-byte
    // group follows.
    const DecodeCase cases[] = {
        {"Japanese, JIS X 0208", "\\ISO 2022 IR 87",
         "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B",
         u"Yamada^Tarou=山田^太郎=やまだ^たろう", TextDelimiters::PersonName},
        {"Japanese, katakana and JIS X 0208", "ISO 2022 IR 13\\ISO 2022 IR 87",
         "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J=\x1B$B$d$^$@\x1B(J^"
         "\x1B$B$?$m$&\x1B(J",
         u"ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう", TextDelimiters::PersonName},
        {"Japanese, half-width katakana single-valued", "ISO_IR 13", "\xD4\xCF\xC0\xDE^A",
         u"ﾔﾏﾀﾞ^A"},
        {"Japanese, JIS X 0212", "\\ISO 2022 IR 159", "\x1B$(D\x30\x21\x1B(B", u"丂",
         TextDelimiters::Values, true},
        {"Korean, KS X 1001 in G1", "\\ISO 2022 IR 149",
         "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7=\x1B$)C\xC8\xAB^\x1B$)C"
         "\xB1\xE6\xB5\xBF",
         u"Hong^Gildong=洪^吉洞=홍^길동", TextDelimiters::PersonName},
        {"Chinese, UTF-8", "ISO_IR 192",
         "Wang^XiaoDong=\xE7\x8E\x8B^\xE5\xB0\x8F\xE6\x9D\xB1=", u"Wang^XiaoDong=王^小東="},
        {"Chinese, GB18030", "GB18030",
         "Wang^XiaoDong=\xCD\xF5^\xD0\xA1\xB6\xAB=", u"Wang^XiaoDong=王^小东="},
        {"Chinese, GB18030 four-byte", "GB18030", "\x95\x32\x82\x36", u"\U00020000",
         TextDelimiters::Values, true},
        {"Chinese, GBK", "GBK", "\xCD\xF5\x5C", u"王\\"},
        {"Chinese, GB 2312", "\\ISO 2022 IR 58",
         "Zhang^XiaoDong=\x1B$)A\xD5\xC5^\x1B$)A\xD0\xA1\xB6\xAB=", u"Zhang^XiaoDong=张^小东=",
         TextDelimiters::PersonName},
    };
    for (const DecodeCase& c : cases)
        Check(c);
}

// Japanese equipment writes Shift_JIS under IR 13: the full code page 932, which holds the
// JIS X 0201 half-width katakana too. The replacements are the decoder's own, so the rows
// hold on every platform.
TEST(CharacterSets, ShiftJisUnderIr13) {
    // The second byte of a Shift_JIS pair can equal a backslash: 83 5C is ソ and 95 5C is 表. The
    // bytes 83 5C 5C 95 5C must therefore give three characters with one real backslash in the
    // middle, which a plain search for 5C would get wrong.
    const DecodeCase cases[] = {
        {"Cyrillic and Greek from code page 932", "ISO_IR 13", "Test-\x84\x44\x83\xA6\xC8",
         u"Test-ДΘﾈ"},
        {"a name as a Japanese modality writes it", "ISO_IR 13",
         "\x8E\x52\x93\x63^\x91\xBE\x98\x59", u"山田^太郎"},
        {"half-width katakana of JIS X 0201", "ISO_IR 13", "\xB1\xDD\xC4\xDE\xB3", u"ｱﾝﾄﾞｳ"},
        {"backslash and tilde stay", "ISO_IR 13", "A\\B~C", u"A\\B~C"},
        {"a second byte 0x5C stays in its character", "ISO_IR 13", "\x83\x5C\\\x95\x5C", u"ソ\\表"},
        {"no delimiter inside a pair under code extensions", "ISO 2022 IR 13\\ISO 2022 IR 87",
         "\x83\x5C^\x95\x5C=\x1B$B;3\x1B(J", u"ソ^表=山", TextDelimiters::PersonName},
        {"value separator between pairs", "ISO 2022 IR 13\\ISO 2022 IR 87",
         "\x95\x5C\\\x1B$B;3\x1B(J\\\xB1", u"表\\山\\ｱ"},
        {"a lead byte at the end", "ISO_IR 13", "A\x83", u"A\uFFFD"},
        {"a lead byte before a blank", "ISO_IR 13", "\x83 A", u"\uFFFD A"},
        {"bytes in no character", "ISO_IR 13", "\x80\xA0\xFD", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const DecodeCase& c : cases)
        Check(c);
}

TEST(CharacterSets, DelimitersResetToValueOneButNeverInsideATwoByteCharacter) {
    // After a delimiter the decoder falls back to value 1 until the next escape. In the Greek rows
    // E1 is α after ESC - F, and á once a delimiter has reset it; which characters count depends
    // on the TextDelimiters argument, so the caret resets in PersonName but not in Values. In the
    // Korean row the second B1 E6 has no new designation and comes out as ± and æ instead of 길.
    const DecodeCase cases[] = {
        // 0x5C, 0x5E and 0x3D as halves of JIS X 0208 characters (殉 3D5E, 椽 5C3D, 渊 5E3D).
        {"halves of kanji", "\\ISO 2022 IR 87", "\x1B$B\x3D\x5E\x5C\x3D\x1B(B^\x1B$B\x5E\x3D",
         u"殉椽^渊", TextDelimiters::PersonName},
        // Greek in G1 until the value separator, then value 1 (no G1: code page 0) again.
        {"value separator", "ISO 2022 IR 6\\ISO 2022 IR 126", "\x1B-F\xE1\\\xE1", u"α\\á"},
        {"line break", "ISO 2022 IR 6\\ISO 2022 IR 126", "\x1B-F\xE1\r\n\xE1", u"α\r\ná",
         TextDelimiters::Lines},
        {"backslash is text in LT", "ISO 2022 IR 6\\ISO 2022 IR 126", "\x1B-F\xE1\\\xE1", u"α\\α",
         TextDelimiters::Lines},
        {"caret only in names", "ISO 2022 IR 6\\ISO 2022 IR 126", "\x1B-F\xE1^\xE1=\xE1", u"α^α=α"},
        {"caret in names", "ISO 2022 IR 6\\ISO 2022 IR 126", "\x1B-F\xE1^\xE1", u"α^á",
         TextDelimiters::PersonName},
        // Korean relies on the reset: each component designates KS X 1001 again.
        {"GR pairs hold no delimiters", "\\ISO 2022 IR 149", "\x1B$)C\xB1\xE6^\xB1\xE6", u"길^±æ",
         TextDelimiters::PersonName},
    };
    for (const DecodeCase& c : cases)
        Check(c);
}

TEST(CharacterSets, HostileBytesGiveReplacementsNeverReadsPastTheValue) {
    const DecodeCase cases[] = {
        {"ESC alone at the end", "\\ISO 2022 IR 87", "AB\x1B", u"AB\u001B"},
        {"unterminated escape", "\\ISO 2022 IR 87", "A\x1B$", u"A\u001B$"},
        {"half a kanji at the end", "\\ISO 2022 IR 87", "\x1B$B;3E", u"山\uFFFD"},
        {"half a kanji before ESC", "\\ISO 2022 IR 87", "\x1B$B;\x1B(BA", u"\uFFFDA"},
        {"lone GR byte in KS X 1001", "\\ISO 2022 IR 149", "\x1B$)C\xB1", u"\uFFFD"},
        {"byte outside half-width katakana", "ISO_IR 13", "\x80\xD4", u"\uFFFDﾔ"},
        {"UTF-8 cut inside its last character", "ISO_IR 192", "a\xE7\x8E", u"a\uFFFD"},
    };
    for (const DecodeCase& c : cases) {
        // Windows replaces invalid DBCS bytes with its own default characters.
        if (kLinuxStandIn || c.charset == "ISO_IR 192" ||
            std::u16string(c.expected).find(u'\uFFFD') == std::u16string::npos)
            Check(c);
        else
            EXPECT_FALSE(Decode(c.charset, c.bytes).empty()) << c.what;
    }
    EXPECT_EQ(TanDicomAnsiToUnicode().Decode("ISO_IR 100", nullptr, 5), u"");
    // The pointer is valid here, so the empty text must come from the zero or negative length
    // alone.
    const std::uint8_t letter = 'A';
    EXPECT_EQ(TanDicomAnsiToUnicode().Decode("ISO_IR 100", &letter, 0), u"");
    EXPECT_EQ(TanDicomAnsiToUnicode().Decode("ISO_IR 100", &letter, -3), u"");
}

TEST(CharacterSets, RandomBytesInEveryCodingStayInsideTheValue) {
    const char* charsets[] = {"\\ISO 2022 IR 87\\ISO 2022 IR 159",
                              "ISO 2022 IR 13\\ISO 2022 IR 87",
                              "\\ISO 2022 IR 149",
                              "\\ISO 2022 IR 58",
                              "ISO 2022 IR 100\\ISO 2022 IR 126\\ISO 2022 IR 166",
                              "ISO_IR 192",
                              "GB18030",
                              "ISO_IR 13"};
    // Escape bytes, designator letters, delimiters, padding and lead bytes, so that random values
    // often reach the switching code. The elements are single bytes, which lets sizeof serve as
    // their count below.
    const std::uint8_t interesting[] = {0x1B, '$',  '(',  ')',  'B',  'J',  'C',  'A',  'D',
                                        '-',  'F',  0x21, 0x7E, 0x5C, 0x5E, 0x3D, 0xA1, 0xFE,
                                        0x8E, 0x8F, 0x00, 0x20, 0x0D, 0x80, 0xFF};
    // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
    std::mt19937 random(20041017);
    for (int round = 0; round < 1500; ++round) {
        const std::size_t length = random() % 24 + 1;
        std::vector<std::uint8_t> bytes(length);
        // About half of the bytes come from the list above, the rest from the whole byte range.
        for (auto& b : bytes)
            b = random() % 2 ? interesting[random() % sizeof interesting]
                             : static_cast<std::uint8_t>(random());
        const char* charset = charsets[round % std::size(charsets)];
        const std::u16string text = TanDicomAnsiToUnicode().Decode(
            charset, bytes.data(), static_cast<int>(bytes.size()), TextDelimiters::PersonName);
        // The text can be longer than the bytes, because a failed conversion puts an error name in
        // its place, such as the 17 characters of INVALID_PARAMETER. The bound leaves room for
        // that: one byte may give up to 48 units.
        EXPECT_LE(text.size(), 24 * (length + 1)) << charset;
    }
}

TEST(CharacterSets, TermsAndCodePages) {
    using Terms = std::vector<std::string>;
    // An empty value 1 becomes ISO_IR 6, while a later empty term stays empty. Blanks around a
    // term are dropped. The number of terms matters too: in WorkedExamples a value with one term
    // keeps padding that a value with two terms drops.
    const struct {
        const char* value;
        Terms terms;
    } splits[] = {
        {"", {"ISO_IR 6", ""}},
        {"ISO_IR 100", {"ISO_IR 100"}},
        {"\\ISO 2022 IR 87", {"ISO_IR 6", "ISO 2022 IR 87"}},
        {"ISO_IR 100\\", {"ISO_IR 100", ""}},
        {" ISO 2022 IR 13 \\ ISO 2022 IR 87 ", {"ISO 2022 IR 13", "ISO 2022 IR 87"}},
    };
    for (const auto& s : splits)
        EXPECT_EQ(TanDicomAnsiToUnicode::SplitTerms(s.value), s.terms) << s.value;

    // Both spellings of a set, ISO_IR and ISO 2022 IR, are looked up with surrounding blanks
    // ignored. The result 0 stands for the default set as well as for an unknown term, so a caller
    // cannot tell the two apart by it.
    const struct {
        const char* term;
        UINT codePage;
    } pages[] = {
        {"ISO_IR 100", 28591},
        {" ISO 2022 IR 101 ", 28592},
        {"ISO_IR 109", 28593},
        {"ISO_IR 110", 28594},
        {"ISO_IR 127", 28596},
        {"ISO_IR 126", 28597},
        {"ISO_IR 138", 28598},
        {"ISO_IR 144", 28595},
        {"ISO_IR 148", 28599},
        {"ISO 2022 IR 149", 949},
        {"ISO 2022 IR 159", 20932},
        {"ISO_IR 166", 874},
        {"ISO_IR 192", 65001},
        {"ISO_IR 13", 932},
        {"ISO 2022 IR 87", 20932},
        {"GB18030", 54936},
        {"GBK", 936},
        {"ISO 2022 IR 58", 936},
        {"ISO_IR 6", 0},
        {"", 0},
        {"ISO 2022 IR 6", 0},
        {"SOMETHING ELSE", 0},
    };
    for (const auto& p : pages)
        EXPECT_EQ(TanDicomAnsiToUnicode::CodePageOfTerm(p.term), p.codePage) << p.term;

    // This lookup is exact, unlike CodePageOfTerm: lower case or one trailing blank finds nothing.
    // Terms have to be trimmed first, as SplitTerms does.
    EXPECT_NE(TanDicomAnsiToUnicode::FindEscapeSequence("ISO 2022 IR 159"), nullptr);
    EXPECT_EQ(TanDicomAnsiToUnicode::FindEscapeSequence("iso 2022 ir 159"), nullptr);
    EXPECT_EQ(TanDicomAnsiToUnicode::FindEscapeSequence("ISO 2022 IR 159 "), nullptr);
}

TEST(CharacterSets, RunsSplitAtEscapesAndStartEmpty) {
    const std::string bytes = "A\x1B-A\x1B-A\xE9";
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The second argument points at the last byte, not past it: the value has 8 bytes, so it is
    // first + 7. A run's end is one past its last byte, which is why both runs measure 1.
    const auto runs = TanDicomAnsiToUnicode::SplitRuns(
        first, first + bytes.size() - 1, {"ISO_IR 6", "ISO 2022 IR 100"}, TextDelimiters::Values);
    // Two escapes in a row leave no empty run between them, so there are two runs and not three.
    // The assertion stops the test before the indexing below could go out of range.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].term, "ISO_IR 6");
    EXPECT_EQ(runs[0].end - runs[0].start, 1);
    EXPECT_EQ(runs[1].term, "ISO 2022 IR 100");
    EXPECT_EQ(runs[1].start, first + 7);
    EXPECT_EQ(runs[1].end - runs[1].start, 1);
}

TEST(CharacterSets, AFailedConversionShowsTheErrorNameInItsPlace) {
    const std::uint8_t bytes[] = {'A', 'B'};
    // A code page the conversion rejects gives the error's name as text. The same bytes convert
    // under 28591 in the next check, so the page is the cause and not the input.
    EXPECT_EQ(TanDicomAnsiToUnicode::ConvertBytes(12345, bytes, 2), u"INVALID_PARAMETER");
    EXPECT_EQ(TanDicomAnsiToUnicode::ConvertBytes(28591, bytes, 2), u"AB");
}
