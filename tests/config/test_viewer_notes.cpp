// The viewer notes' number patterns, with the regional decimal separator as a parameter: what
// the Info object writes and reads back, and what a host that shows the texts writes.
#include "vuveza/ViewerNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using vuveza::config::ViewerNote;
using vuveza::config::ViewerNumberOf;
using vuveza::config::ViewerNumberText;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ViewerNotes, ZoomIsAWholePercentageOrNothing) {
    const struct {
        double factor;
        const char16_t* text;
    } cases[] = {
        {1.5, u"150%"},    {0.333, u"33%"}, {0.004, u""}, {-0.004, u""},    {0.125, u"13%"},
        {-0.125, u"-13%"}, {2.0, u"200%"},  {kNaN, u""},  {kInfinity, u""}, {1e307, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(ViewerNumberText(ViewerNote::Zoom, c.factor, u","), c.text);
    }
    // The digits are whole: no separator, and the largest factor keeps all of them.
    const std::u16string largest = ViewerNumberText(ViewerNote::Zoom, 1e306, u",");
    EXPECT_EQ(largest.size(), 310u);
    EXPECT_EQ(largest.back(), u'%');
    EXPECT_DOUBLE_EQ(ViewerNumberOf(ViewerNote::Zoom, largest, u","), 1e306);
}

TEST(ViewerNotes, WindowIsTwoDecimalsInBothSeparators) {
    const struct {
        double value;
        const char16_t* point;
        const char16_t* comma;
    } cases[] = {
        {40.0, u"40.00", u"40,00"},
        {399.996, u"400.00", u"400,00"},
        {-1000.5, u"-1000.50", u"-1000,50"},
        {0.004, u"0.00", u"0,00"},
        {-0.001, u"0.00", u"0,00"},
        {0.125, u"0.13", u"0,13"},
        {1e20, u"100000000000000000000.00", u"100000000000000000000,00"},
        {kNaN, u"", u""},
    };
    for (const ViewerNote note : {ViewerNote::WC, ViewerNote::WW})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.value);
            EXPECT_EQ(ViewerNumberText(note, c.value, u"."), c.point);
            EXPECT_EQ(ViewerNumberText(note, c.value, u","), c.comma);
        }
}

// WindowSignificantDigits: the window of a PET in SUV or an RT image in its dose units, which
// two decimals turn into "0.11", keeps its digits; whole digits are never rounded away.
TEST(ViewerNotes, WindowInSignificantDigitsKeepsSmallWindowsReadable) {
    const struct {
        double value;
        std::int32_t digits;
        std::u16string text; // with a comma for the separator
    } cases[] = {
        {0.10774, 4, u"0,1077"},
        {0.2147, 4, u"0,2147"},
        {40.0, 4, u"40"},
        {400.0, 4, u"400"},
        {2063.7, 4, u"2064"},
        {-886.5, 4, u"-886,5"},
        {123456.7, 4, u"123457"},
        {9.9996, 4, u"10"},
        {0.125, 2, u"0,13"},
        {-0.125, 2, u"-0,13"},
        {3.5e-7, 3, u"0,00000035"},
        {-0.0, 4, u"0"},
        {1e-300, 1, u"0," + std::u16string(299, u'0') + u"1"},
        {1e20, 4, u"100000000000000000000"},
        {1.0 / 3, 15, u"0,333333333333333"},
        {kNaN, 4, u""},
        {kInfinity, 4, u""},
    };
    for (const ViewerNote note : {ViewerNote::WC, ViewerNote::WW})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " / " << c.digits);
            const std::u16string text = ViewerNumberText(note, c.value, u",", c.digits);
            EXPECT_EQ(text, c.text);
            if (!text.empty() && std::abs(c.value) > 1e-10) {
                // The text reads back as the number rounded to its digits.
                EXPECT_NEAR(ViewerNumberOf(note, text, u","), c.value,
                            std::abs(c.value) * std::pow(10.0, 1 - c.digits));
            }
        }
    // Digits outside 1 to 15 give the two decimals, and the other notes ignore them.
    for (const std::int32_t digits : {0, 16, -4})
        EXPECT_EQ(ViewerNumberText(ViewerNote::WC, 0.10774, u".", digits), u"0.11") << digits;
    EXPECT_EQ(ViewerNumberText(ViewerNote::Zoom, 1.5, u".", 4), u"150%");
}

TEST(ViewerNotes, ReadingGivesZeroForAnythingButANumber) {
    const struct {
        ViewerNote note;
        const char16_t* text;
        const char16_t* separator;
        double value;
    } cases[] = {
        {ViewerNote::WC, u"400.00", u".", 400.0}, {ViewerNote::WW, u"-1000,50", u",", -1000.5},
        {ViewerNote::WC, u"150", u".", 150.0},    {ViewerNote::WC, u"1e3", u".", 1000.0},
        {ViewerNote::WC, u"400,00", u".", 0.0},   {ViewerNote::WC, u"", u".", 0.0},
        {ViewerNote::WC, u"abc", u".", 0.0},      {ViewerNote::WC, u"12 ", u".", 0.0},
        {ViewerNote::WC, u".5", u".", 0.5},       {ViewerNote::WC, u"-", u".", 0.0},
        {ViewerNote::WC, u"1e", u".", 0.0},       {ViewerNote::Zoom, u"150%", u".", 1.5},
        {ViewerNote::Zoom, u"33%", u",", 0.33},   {ViewerNote::Zoom, u"%", u".", 0.0},
        {ViewerNote::Zoom, u"", u".", 0.0},       {ViewerNote::PS, u"12", u".", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(ViewerNumberOf(c.note, c.text, c.separator), c.value);
    }
}

} // namespace
