// Rounding the numbers of a value text: the values DICOM files carry, lists, separators, and
// texts that are not numbers or are absurd ones.
#include <gtest/gtest.h>

#include "dicom/DecimalRounding.h"

namespace {

using vuveza::dicom::RoundDecimalValues;

TEST(DecimalRounding, RoundsHalfAwayFromZeroInTheUsersSeparator) {
    const struct {
        const char16_t* text;
        int decimals;
        const char16_t* separator;
        const char16_t* shown;
    } cases[] = {
        {u"5.000000", 1, u".", u"5.0"},
        {u"126.000000017126", 1, u".", u"126.0"},
        {u"1199.99987792968", 0, u".", u"1200"},
        {u"+125.0", 0, u".", u"125"},
        {u"-0.04", 1, u".", u"0.0"},
        {u"-0", 0, u".", u"0"},
        {u"-0.05", 1, u".", u"-0.1"},
        {u"2.675", 2, u".", u"2.68"}, // as written, not as the nearest double
        {u"-2.5", 0, u".", u"-3"},
        {u"0.96", 1, u".", u"1.0"},
        {u"99.96", 1, u".", u"100.0"},
        {u".5", 0, u".", u"1"},
        {u"7.", 2, u".", u"7.00"},
        {u"512", 2, u".", u"512.00"},
        {u"007.25", 1, u".", u"7.3"},
        {u"1\\2.5", 1, u".", u"1.0\\2.5"},
        {u" 1.25 \\ -3 ", 1, u".", u"1.3\\-3.0"},
        {u"1.5E3", 0, u".", u"1500"},
        {u"2.5e-3", 4, u".", u"0.0025"},
        {u"1E-50", 2, u".", u"0.00"},
        {u"0.123456789", 6, u".", u"0.123457"},
        // The user's separator, and values the platform already wrote with it.
        {u"50.004", 2, u",", u"50,00"},
        {u"1,55\\2.45", 1, u",", u"1,6\\2,5"},
        {u"1,5", 1, u".", u"1,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundDecimalValues(c.text, c.decimals, c.separator), c.shown)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
}

TEST(DecimalRounding, LeavesWhatIsNoNumberAsItIs) {
    const std::u16string fourHundredDigits(400, u'9');
    const char16_t* texts[] = {
        u"",         u"HEAD", u"17.10.2004", u"14:30:05", u"1.2.3", u"5 mm", u"--5",
        u"+",        u".",    u"1E",         u"1E+",      u"NaN",   u"inf",  u"1e10000",
        u"1E-10000", u"\\",   u"0x10",       u"1 2",      u"١٢",
    };
    for (const char16_t* text : texts)
        EXPECT_EQ(RoundDecimalValues(text, 1, u"."), text);
    EXPECT_EQ(RoundDecimalValues(fourHundredDigits, 1, u"."), fourHundredDigits);
    EXPECT_EQ(RoundDecimalValues(u"1.5\\HEAD\\2", 0, u"."), u"2\\HEAD\\2")
        << "each value on its own";
    for (const int decimals : {-1, 7, 1000})
        EXPECT_EQ(RoundDecimalValues(u"5.000000", decimals, u"."), u"5.000000") << decimals;
}

// Rounding is one pass over the text: a value list of megabytes ends (the test's time limit
// catches a hang) and keeps its absurd numbers as they are.
TEST(DecimalRounding, HugeTextsTakeOnePass) {
    std::u16string values;
    for (int i = 0; i < 20000; ++i)
        values += u"123456789.987654321\\";
    values += std::u16string(100000, u'7') + u"E9999\\" + std::u16string(100000, u'.');
    const std::u16string shown = RoundDecimalValues(values, 6, u".");
    EXPECT_EQ(shown.substr(0, 17), u"123456789.987654\\");
    EXPECT_EQ(shown.substr(shown.size() - 200006), values.substr(values.size() - 200006));
}

} // namespace
