// The viewer notes' number patterns, with the regional decimal separator as a parameter: what
// the Info object writes and reads back, and what a host that shows the texts writes.
#include "vuveza/ViewerNotes.h"

#include <gtest/gtest.h>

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
