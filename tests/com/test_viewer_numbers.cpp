// The viewer notes' number patterns, with the regional decimal separator as a parameter.
#include "com/ViewerNumberFormat.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ORN_image_com_impl;

namespace {

// Values round to the nearest whole number with halves going away from zero, so 0.5 gives "1" and
// -2.5 gives "-3". A result of zero gives no text at all rather than "0", as 0.4 and -0.4 show,
// and NaN and infinity give empty text too.
TEST(ViewerNumbers, WholeNumberPattern) {
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {150.0, u"150"},
        {33.3, u"33"},
        {0.4, u""},
        {-0.4, u""},
        {0.5, u"1"},
        {-2.5, u"-3"},
        {200.0, u"200"},
        {std::numeric_limits<double>::quiet_NaN(), u""},
        {std::numeric_limits<double>::infinity(), u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatWholeNumber(c.value), c.text);
    }
}

// Rounding carries into the whole part (399.996 becomes 400.00), and a value that rounds to zero
// loses its minus sign. 0.125 is exact in binary, so it is a true tie and must go up to 0.13. 1e20
// is beyond a 64-bit integer, so the digits cannot come from a cast to one.
TEST(ViewerNumbers, TwoDecimalPatternInBothSeparators) {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(vuveza::platform::FormatTwoDecimals(c.value, u"."), c.point);
        EXPECT_EQ(vuveza::platform::FormatTwoDecimals(c.value, u","), c.comma);
    }
}

// The whole text has to be a number: "400,00" read with a point gives 0, not the leading 400, and
// one trailing space is enough to refuse "12 ".
TEST(ViewerNumbers, ReadingGivesZeroForAnythingButANumber) {
    const struct {
        const char16_t* text;
        const char16_t* separator;
        double value;
    } cases[] = {
        {u"400.00", u".", 400.0}, {u"-1000,50", u",", -1000.5}, {u"150", u".", 150.0},
        {u"1e3", u".", 1000.0},   {u"400,00", u".", 0.0},       {u"", u".", 0.0},
        {u"abc", u".", 0.0},      {u"12 ", u".", 0.0},          {u".5", u".", 0.5},
        {u"-", u".", 0.0},        {u"1e", u".", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(ReadDecimalNumber(c.text, c.separator), c.value);
    }
}

} // namespace
