// Display formatting by VR: dates and times in named locales (the same table on Linux and under
// wine's real GetDateFormatW/GetTimeFormatW), the treatment chosen by VR, and a German user.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "platform/text.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/PlatformUnderTest.h"
#include "vuveza/test/TestDataSet.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using namespace vuveza::test;

TEST(FormatDate, ParsesDicomDatesAndLetsThePlatformJudge) {
    const struct {
        const char* text;
        std::u16string german;
    } cases[] = {
        {"20041017", u"17.10.2004"},
        {"2004.10.17", u"17.10.2004"},
        {" 20041017 ", u"17.10.2004"},
        {"20041017\\20051118", u"17.10.2004"},
        {"20001229", u"29.12.2000"},
        {"20041317", u""},
        {"20040017", u""},
        {"20041000", u""},
        {"2004", u""},
        {"200410", u""},
        {"2004101", u""},
        {"20040230", u""},
        {"20041131", u""},
        {"00001017", u""},
        {"abcd1017", u""},
        {"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDate(c.text, kGerman), c.german) << c.text;
    // Wine takes 29 February of any year (and rolls it over); Windows and the stand-in do not.
    if (!RunningUnderWine()) {
        EXPECT_EQ(FormatDate("20050229", kGerman), u"");
    }
    EXPECT_EQ(FormatDate("20041017", kUsEnglish), u"10/17/2004");
    const std::u16string japanese = FormatDate("20041017", kJapanese);
    EXPECT_EQ(japanese, kLinuxStandIn ? u"2004年10月17日" : u"2004/10/17");
}

TEST(FormatTime, ParsesDicomTimesWithATwentyFourHourClock) {
    const struct {
        const char* text;
        std::u16string expected;
    } cases[] = {
        {"143005.123456", u"14:30:05"},
        {"1430", u"14:30:00"},
        {"14", u""},
        {"143005+0100", u"14:30:05"},
        {"143005-0500", u"14:30:05"},
        {"240000", u""},
        {"2400", u""},
        {"2500", u""},
        {"1461", u""},
        {"146000", u""},
        {"143061", u""},
        {"14306", u"14:30:00"},
        {"14:30:05", u"14:30:05"},
        {"000000", u"00:00:00"},
        {"235959.999", u"23:59:59"},
        {"-0100", u""},
        {"  0905  ", u"09:05:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.text, kGerman), c.expected) << c.text;
    // An American user's time picture has an AM/PM marker, which a 24-hour clock must not show.
    EXPECT_EQ(FormatTime("183005", kUsEnglish), u"18:30:05");
    EXPECT_EQ(FormatTime("143005", kJapanese), kLinuxStandIn ? u"14時30分05秒" : u"14:30:05");
}

TEST(FormatDateTime, DateBlankTimeThenTheOffset) {
    const struct {
        const char* text;
        std::u16string expected;
    } cases[] = {
        {"20041017143005+0100", u"17.10.2004 14:30:05+0100"},
        {"20041017143005.5-0500", u"17.10.2004 14:30:05-0500"},
        {"200410171430", u"17.10.2004 14:30:00"},
        {"20041017", u"17.10.2004"},
        {"20041017+0100", u"17.10.2004 +0100"},
        {"2004", u""},
        {"20040230143005", u""},
        {"2004101725", u"17.10.2004"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.text, kGerman), c.expected) << c.text;
}

TEST(FormatElement, ChoosesTheTreatmentByVr) {
    TestDataSet set;
    const struct {
        const char* vr;
        std::string bytes;
        std::string charset;
        std::u16string expected;
    } cases[] = {
        {"LO", "ABCDEFG ", "ISO_IR 6", u"ABCDEFG"},
        {"LO", "AB  ", "ISO_IR 6", u"AB "},
        {"SH", "A", "ISO_IR 6", u""},
        {"SH", std::string("AB\0CD", 5), "ISO_IR 6", u"AB"},
        {"UC", "M\xFCller", "ISO_IR 100", u"Müller"},
        {"LT", "line\\one ", "ISO_IR 100", u"line\\one"},
        {"ST", "\xC3\xA9t\xC3\xA9", "ISO_IR 192", u"été"},
        {"UT", "ab", "", u"ab"},
        {"PN", "DOE^JOHN", "ISO_IR 6", u"DOE JOHN"},
        {"PN", "DOE^JOHN^", "ISO_IR 6", u"DOE JOHN "},
        {"PN", "A^B\\C^D ", "ISO_IR 6", u"A B\\C D"},
        {"PN",
         "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B",
         "\\ISO 2022 IR 87", u"Yamada Tarou \\ 山田 太郎 \\ やまだ たろう"},
        {"CS", "CT ", "ISO_IR 6", u"CT"},
        {"IS", " 512\\512 ", "ISO_IR 6", u"512\\512"},
        {"AE", "\xE9", "ISO_IR 192", u"é"}, // not a text VR: ANSI, not the data set's set
    };
    for (const auto& c : cases) {
        TanDicomElement& element = set.AddText(0x00100010, c.vr, c.bytes);
        EXPECT_EQ(FormatElement(element, c.charset), c.expected) << c.vr << " " << c.bytes;
    }
    TanDicomElement& rows =
        set.Add(0x00280010, "US", NumbersValue<std::uint16_t, TanLEV>({512, 512}));
    EXPECT_EQ(FormatElement(rows, "ISO_IR 6"), u"512\\512");
    TanDicomElement& none = set.Add(0x00280011, "DA", nullptr);
    EXPECT_EQ(FormatElement(none, "ISO_IR 6"), u"");

    // Dates and times go through the user's locale.
    TanDicomElement& date = set.AddText(0x00080020, "DA", "20041017");
    TanDicomElement& time = set.AddText(0x00080030, "TM", "143005 ");
    TanDicomElement& dateTime = set.AddText(0x0008002A, "DT", "20041017143005");
    EXPECT_EQ(FormatElement(date, "ISO_IR 6"), FormatDate("20041017", LOCALE_USER_DEFAULT));
    EXPECT_EQ(FormatElement(time, "ISO_IR 6"), FormatTime("143005", LOCALE_USER_DEFAULT));
    EXPECT_EQ(FormatElement(dateTime, "ISO_IR 6"), FormatDate("20041017", LOCALE_USER_DEFAULT) +
                                                       u" " +
                                                       FormatTime("143005", LOCALE_USER_DEFAULT));
    EXPECT_FALSE(FormatElement(date, "ISO_IR 6").empty());
}

// ASCII takes no conversion, on the claim that every ANSI code page keeps it as it is: the
// platform's conversion agrees on every ASCII byte, and other bytes still go through it (0x80 is
// the euro sign in Windows-1252, not U+0080).
TEST(AnsiToUtf16, AsciiStaysAsTheCodePageHasItAndOtherBytesAreConverted) {
    std::string ascii(1, '\0');
    for (int c = 1; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    EXPECT_EQ(AnsiToUtf16(ascii),
              vuveza::platform::MultiByteToUtf16(CP_ACP, ascii).value_or(u"failed"));
    const std::string other = "5 \x80 \xB5s";
    EXPECT_EQ(AnsiToUtf16(other),
              vuveza::platform::MultiByteToUtf16(CP_ACP, other).value_or(u"failed"));
    EXPECT_NE(AnsiToUtf16(other), std::u16string(other.begin(), other.end()));
}

// Run by the ctest entry UserLocale.German, which makes the user German: LC_ALL on Linux,
// VUVEZA_WINE_LC_ALL for the wine wrapper. Everything here goes through LOCALE_USER_DEFAULT.
TEST(UserLocale, GermanUserSeesGermanDatesTimesAndNumbers) {
    if (std::getenv("VUVEZA_EXPECT_GERMAN_USER") == nullptr)
        GTEST_SKIP() << "run through the ctest entry UserLocale.German";
    TestDataSet set;
    const struct {
        const char* vr;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"DA", "20041017", u"17.10.2004"},
        {"TM", "143005.123", u"14:30:05"},
        {"DT", "20041017143005+0100", u"17.10.2004 14:30:05+0100"},
        {"DA", "20040230", u""},
        {"TM", "240000", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatElement(set.AddText(0x00080020, c.vr, c.bytes), "ISO_IR 6"), c.expected)
            << c.vr << " " << c.bytes;
    TanDicomElement& spacing = set.Add(0x00280030, "FD", NumbersValue<double, TanLEV>({0.5, 0.25}));
    EXPECT_EQ(FormatElement(spacing, "ISO_IR 6"), u"0,5\\0,25");
}
