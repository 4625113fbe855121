// Display formatting by VR and the national-language functions under it: dates and times in
// named locales (the same table on Linux and under wine's real GetDateFormatW/GetTimeFormatW),
// code-page conversion semantics, and on Linux the locale taken from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DataSetFixture.h"
#include "PlatformUnderTest.h"
#include "dicom/ValueToText.h"
#include "screen/ValueDisplayFormatting.h"

using namespace vuveza_test;
using namespace ORN_image_impl;

namespace {

constexpr LCID kGerman = 0x0407;
constexpr LCID kUsEnglish = 0x0409;
constexpr LCID kJapanese = 0x0411;

// Sets the locale variables for one test and puts the old ones back.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG"}) {
            const char* old = std::getenv(name);
            saved_.emplace_back(name,
                                old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            Set(name, nullptr);
        }
        for (const auto& [name, value] : values)
            Set(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            Set(name.c_str(), value ? value->c_str() : nullptr);
    }

private:
    static void Set(const char* name, const char* value) {
#if defined(_WIN32)
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
#endif
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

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

TEST(CodePages, MultiByteToWideCharSemantics) {
    const char text[] = "M\xFCller";
    WCHAR out[16] = {};
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 6, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, -1, out, 16), 7); // the NUL counts
    EXPECT_EQ(std::u16string(AsU16(out)), u"Müller");

    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 6, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 0, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, text, 6, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(28591, 0x99, text, 6, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

    const char broken[] = "a\xFF"
                          "b";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, broken, 3, out, 16), 3);
    EXPECT_EQ(out[1], 0xFFFD);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, broken, 3, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x80\x81", 2, out, 16), 2);
    EXPECT_EQ(out[0], 0x20AC); // the euro sign of 1252
    EXPECT_EQ(out[1], 0x0081); // a byte 1252 leaves undefined passes through

    char bytes[16] = {};
    BOOL usedDefault = FALSE;
    EXPECT_EQ(WideCharToMultiByte(28591, 0, AsWide(u"Mü山"), 3, bytes, 16, nullptr, &usedDefault),
              3);
    EXPECT_EQ(std::string(bytes, 3), "M\xFC?");
    EXPECT_TRUE(usedDefault);

    WCHAR decimal[8] = {};
    ASSERT_EQ(GetLocaleInfoW(kGerman, LOCALE_SDECIMAL, decimal, 8), 2);
    EXPECT_EQ(decimal[0], u',');
    ASSERT_EQ(GetLocaleInfoW(kUsEnglish, LOCALE_SDECIMAL, decimal, 8), 2);
    EXPECT_EQ(decimal[0], u'.');
}

TEST(CodePages, AsianPagesTheDecoderUses) {
    const struct {
        UINT codePage;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {932, "\xB1\x82\xA0", u"ｱあ"},       {936, "\xD5\xC5", u"张"}, {949, "\xB1\xE6", u"길"},
        {20932, "\xBB\xB3\x8E\xB1", u"山ｱ"}, {874, "\xA1", u"ก"},
    };
    for (const auto& c : cases) {
        WCHAR out[16] = {};
        const int n = MultiByteToWideChar(c.codePage, 0, c.bytes.data(),
                                          static_cast<int>(c.bytes.size()), out, 16);
        EXPECT_EQ(std::u16string(AsU16(out), n > 0 ? n : 0), c.expected) << c.codePage;
    }
}

// The ISO 2022 code pages Windows has and wine lacks; the decoder itself does not need them.
TEST(CodePages, Iso2022PagesOnTheStandIn) {
    if (!kLinuxStandIn)
        GTEST_SKIP() << "wine has no ISO 2022 code pages";
    const struct {
        UINT codePage;
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {50220, "A\x1B$B;3\x1B(BB", u"A山B"},
        {50221, "\x1B(I\x31\x1B(B", u"ｱ"},
        {50225, "\x1B$)C\x0E\x31\x66\x0F", u"길"},
        {54936, "\x95\x32\x82\x36", u"\U00020000"},
    };
    for (const auto& c : cases) {
        WCHAR out[16] = {};
        const int n = MultiByteToWideChar(c.codePage, 0, c.bytes.data(),
                                          static_cast<int>(c.bytes.size()), out, 16);
        EXPECT_EQ(std::u16string(AsU16(out), n > 0 ? n : 0), c.expected) << c.codePage;
    }
}

// The stand-in reads the locale from the environment at each call, as a POSIX program does.
TEST(LinuxLocale, DatesTimesAndNumbersFollowTheEnvironment) {
    if (!kLinuxStandIn)
        GTEST_SKIP() << "Windows takes the user locale from its own settings";
    const struct {
        std::initializer_list<std::pair<const char*, const char*>> environment;
        std::u16string date, time, decimal;
    } cases[] = {
        {{}, u"2004-10-17", u"14:30:05", u"."},
        {{{"LC_ALL", "C"}}, u"2004-10-17", u"14:30:05", u"."},
        {{{"LC_ALL", "POSIX"}}, u"2004-10-17", u"14:30:05", u"."},
        {{{"LANG", "C.UTF-8"}}, u"2004-10-17", u"14:30:05", u"."},
        {{{"LC_ALL", "en_US.UTF-8"}}, u"10/17/2004", u"14:30:05", u"."},
        {{{"LC_ALL", "de_DE.UTF-8"}}, u"17.10.2004", u"14:30:05", u","},
        {{{"LC_ALL", "fr_FR.UTF-8"}}, u"17/10/2004", u"14:30:05", u","},
        {{{"LC_ALL", "ja_JP.UTF-8"}}, u"2004年10月17日", u"14時30分05秒", u"."},
        {{{"LANG", "en_US.UTF-8"}, {"LC_TIME", "de_DE.UTF-8"}}, u"17.10.2004", u"14:30:05", u"."},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_NUMERIC", "C"}}, u"17.10.2004", u"14:30:05", u"."},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}}, u"17.10.2004", u"14:30:05", u","},
        {{{"LC_ALL", "xx_NOWHERE.UTF-8"}}, u"2004-10-17", u"14:30:05", u"."},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment(c.environment);
        EXPECT_EQ(FormatDate("20041017"), c.date) << c.date.size();
        EXPECT_EQ(FormatTime("143005"), c.time);
        WCHAR decimal[8] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
        EXPECT_EQ(std::u16string(AsU16(decimal)), c.decimal);
    }
    ScopedEnvironment german({{"LC_ALL", "de_DE.UTF-8"}});
    auto value = NumbersValue<double, TanLEV>({0.5, 2.0});
    TanDicomValueSlot slot{value.get()};
    EXPECT_EQ(ValueToText(&slot), "0,5\\2");
    EXPECT_EQ(FormatDateTime("20041017143005+0100"), u"17.10.2004 14:30:05+0100");
}

TEST(Nls, InvalidDatesAndTimesFailAsOnWindows) {
    WCHAR out[128];
    const struct {
        SYSTEMTIME date;
        bool valid;
    } dates[] = {
        {{2004, 2, 0, 29, 0, 0, 0, 0}, true},  {{2100, 2, 0, 29, 0, 0, 0, 0}, false},
        {{2000, 2, 0, 29, 0, 0, 0, 0}, true},  {{2004, 4, 0, 31, 0, 0, 0, 0}, false},
        {{1601, 1, 0, 1, 0, 0, 0, 0}, true},   {{1600, 12, 0, 31, 0, 0, 0, 0}, false},
        {{2004, 13, 0, 1, 0, 0, 0, 0}, false}, {{2004, 1, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& d : dates) {
        if (RunningUnderWine() && d.date.wMonth == 2 && d.date.wDay == 29)
            continue; // wine's leap-year check is looser than Windows'
        EXPECT_EQ(GetDateFormatW(kUsEnglish, DATE_SHORTDATE, &d.date, nullptr, out, 128) > 0,
                  d.valid)
            << d.date.wYear << "-" << d.date.wMonth << "-" << d.date.wDay;
    }
    const SYSTEMTIME times[] = {{2004, 1, 0, 1, 24, 0, 0, 0},
                                {2004, 1, 0, 1, 0, 60, 0, 0},
                                {2004, 1, 0, 1, 0, 0, 60, 0},
                                {2004, 1, 0, 1, 0, 0, 0, 1000}};
    for (const SYSTEMTIME& t : times)
        EXPECT_EQ(GetTimeFormatW(kUsEnglish, TIME_FORCE24HOURFORMAT, &t, nullptr, out, 128), 0);
    const SYSTEMTIME fine{2004, 10, 0, 17, 14, 30, 5, 0};
    EXPECT_EQ(GetDateFormatW(kUsEnglish, DATE_SHORTDATE, &fine, nullptr, nullptr, 0), 11);
    EXPECT_EQ(GetDateFormatW(kUsEnglish, DATE_SHORTDATE, &fine, nullptr, out, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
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
