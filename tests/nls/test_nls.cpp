// The national-language functions the formatting stands on: code-page conversion semantics,
// date and time validity as on Windows (the same table against the Linux stand-in and, under
// wine, the real functions), and on Linux the locale taken from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "vuveza/test/DicomValues.h"
#include "vuveza/test/PlatformUnderTest.h"
#include "vuveza/test/ScopedEnvironment.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using namespace vuveza::test;

namespace {

// Only the given locale variables: the others the locale functions read are unset.
class LocaleEnvironment : public vuveza::test::ScopedEnvironment {
public:
    // The base unsets the four variables first and the given settings go on top, so an empty list
    // leaves no locale set and the developer's own LANG cannot sway a result. Setting them in the
    // other order would wipe out the case under test.
    explicit LocaleEnvironment(std::initializer_list<Setting> settings)
        : ScopedEnvironment({{"LC_ALL", nullptr},
                             {"LC_TIME", nullptr},
                             {"LC_NUMERIC", nullptr},
                             {"LANG", nullptr}}) {
        for (const auto& [name, value] : settings)
            Set(name, value);
    }
};

} // namespace

TEST(CodePages, MultiByteToWideCharSemantics) {
    const char text[] = "M\xFCller";
    WCHAR out[16] = {};
    // A null buffer of size 0 only asks for the length. Six bytes of a single-byte page give 6,
    // without a terminator because the length was passed explicitly; with -1 the call measures the
    // text itself and the result is 7.
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 6, nullptr, 0), 6);
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, -1, out, 16), 7); // the NUL counts
    EXPECT_EQ(std::u16string(AsU16(out)), u"Müller");

    // Cleared so that the error read below must come from the failing call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 6, out, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A length of zero is an error here, not an empty result.
    EXPECT_EQ(MultiByteToWideChar(28591, 0, text, 0, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, text, 6, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(28591, 0x99, text, 6, out, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);

    // The literal is split because \xFFb would be read as one hex escape.
    const char broken[] = "a\xFF"
                          "b";
    // Without the flag the bad byte turns into one U+FFFD and the conversion goes on, so three
    // bytes still give three characters. With MB_ERR_INVALID_CHARS the same input fails as a
    // whole.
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
    // Latin-1 has ü but not 山, so the third character becomes the default '?' and the flag reports
    // the loss; the count stays 3.
    EXPECT_EQ(WideCharToMultiByte(28591, 0, AsWide(u"Mü山"), 3, bytes, 16, nullptr, &usedDefault),
              3);
    EXPECT_EQ(std::string(bytes, 3), "M\xFC?");
    EXPECT_TRUE(usedDefault);

    WCHAR decimal[8] = {};
    // The result counts the terminator: one separator character and its NUL make 2.
    ASSERT_EQ(GetLocaleInfoW(kGerman, LOCALE_SDECIMAL, decimal, 8), 2);
    EXPECT_EQ(decimal[0], u',');
    ASSERT_EQ(GetLocaleInfoW(kUsEnglish, LOCALE_SDECIMAL, decimal, 8), 2);
    EXPECT_EQ(decimal[0], u'.');
}

TEST(CodePages, AsianPagesTheDecoderUses) {
    // The cases mix byte widths: in 932 the byte B1 alone is a half-width kana while 82 A0 is one
    // character, so three bytes give two. In 20932 the byte 8E shifts in a single half-width kana.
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
        // A failed call returns 0 and is compared as an empty string, so it shows up as a mismatch
        // with its code page.
        EXPECT_EQ(std::u16string(AsU16(out), n > 0 ? n : 0), c.expected) << c.codePage;
    }
}

// The ISO 2022 code pages Windows has and wine lacks; the decoder itself does not need them.
TEST(CodePages, Iso2022PagesOnTheStandIn) {
    if (!kLinuxStandIn)
        GTEST_SKIP() << "wine has no ISO 2022 code pages";
    // Escape sequences switch the character set within the text. In the first case ESC $ B makes
    // ";3" one kanji and ESC ( B returns to ASCII. In 50225 the bytes 31 66 after the shift are B1
    // E6 without their high bits, the same 길 as in page 949. The last case lies beyond 16 bits and
    // comes out as two units.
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
    // The cases fix the precedence: LC_ALL beats LC_TIME and LC_NUMERIC, which beat LANG. Date and
    // decimal sign can therefore come from different locales, and an unknown locale gives the same
    // forms as C.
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
        LocaleEnvironment environment(c.environment);
        EXPECT_EQ(FormatDate("20041017"), c.date) << c.date.size();
        EXPECT_EQ(FormatTime("143005"), c.time);
        WCHAR decimal[8] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
        EXPECT_EQ(std::u16string(AsU16(decimal)), c.decimal);
    }
    // The comma belongs to each number and the backslash separates the values, so 0.5 and 2.0 read
    // 0,5\2. The UTC offset of a date-time is kept as written.
    LocaleEnvironment german({{"LC_ALL", "de_DE.UTF-8"}});
    auto value = NumbersValue<double, TanLEV>({0.5, 2.0});
    TanDicomValueSlot slot{value.get()};
    EXPECT_EQ(ValueToText(&slot), "0,5\\2");
    EXPECT_EQ(FormatDateTime("20041017143005+0100"), u"17.10.2004 14:30:05+0100");
}

TEST(Nls, InvalidDatesAndTimesFailAsOnWindows) {
    WCHAR out[128];
    // The fields run year, month, day of week, day. 2100 is no leap year, being divisible by 100
    // but not by 400, while 2000 is; 1601 is the first year accepted.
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
    // Each entry has a valid date and one time field just past its range: hour 24, minute 60,
    // second 60, millisecond 1000.
    const SYSTEMTIME times[] = {{2004, 1, 0, 1, 24, 0, 0, 0},
                                {2004, 1, 0, 1, 0, 60, 0, 0},
                                {2004, 1, 0, 1, 0, 0, 60, 0},
                                {2004, 1, 0, 1, 0, 0, 0, 1000}};
    for (const SYSTEMTIME& t : times)
        EXPECT_EQ(GetTimeFormatW(kUsEnglish, TIME_FORCE24HOURFORMAT, &t, nullptr, out, 128), 0);
    const SYSTEMTIME fine{2004, 10, 0, 17, 14, 30, 5, 0};
    // 10/17/2004 has ten characters and the NUL makes 11; a buffer of 5 must fail rather than cut
    // the date short.
    EXPECT_EQ(GetDateFormatW(kUsEnglish, DATE_SHORTDATE, &fine, nullptr, nullptr, 0), 11);
    EXPECT_EQ(GetDateFormatW(kUsEnglish, DATE_SHORTDATE, &fine, nullptr, out, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}
