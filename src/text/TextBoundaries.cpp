// Extended grapheme cluster boundaries (UAX #29, rules GB3 to GB13) and the right-to-left
// characters, from the tables of UnicodeTables.h.
#include "text/TextBoundaries.h"

#include "text/UnicodeTables.h"

#include <algorithm>
#include <iterator>

namespace vuveza::text {
namespace {

// Two classes are worked out from the value, the rest come from a binary search in kBreakRanges,
// which therefore must stay sorted by first code point with no overlaps. A code point that no
// range holds is Other.
BreakClass BreakClassOf(char32_t c) {
    // The precomposed Hangul syllables: LV every 28th code point from U+AC00, LVT between.
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? BreakClass::LV : BreakClass::LVT;
    // CodePointAt joins proper pairs, so only a lone surrogate gets here. As Control it breaks on
    // both sides, which makes it a cluster of its own.
    if (c >= 0xD800 && c <= 0xDFFF)
        return BreakClass::Control; // an unpaired surrogate (General_Category Cs)
    // This finds the first range that starts after c, so the range just before it is the only one
    // that can hold c.
    const auto after =
        std::upper_bound(std::begin(kBreakRanges), std::end(kBreakRanges), c,
                         [](char32_t x, const BreakRange& r) { return x < r.first; });
    if (after == std::begin(kBreakRanges))
        return BreakClass::Other;
    const BreakRange& range = *std::prev(after);
    // c may lie in the gap between two ranges, so the end has to be checked as well.
    return c <= range.last ? range.value : BreakClass::Other;
}

bool IsControl(BreakClass c) {
    return c == BreakClass::CR || c == BreakClass::LF || c == BreakClass::Control;
}

enum class Direction { None, LeftToRight, RightToLeft };

// None marks a neutral character: the callers let the direction around it carry across. The
// right-to-left table is asked first, so it outranks the mark, digit and symbol tests below.
Direction DirectionOf(char32_t c) {
    if (IsRightToLeft(c))
        return Direction::RightToLeft;
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? Direction::LeftToRight
                                                                : Direction::None;
    const BreakClass breakClass = BreakClassOf(c);
    // Marks are neutral so that a vowel sign within an Arabic or Hebrew word does not end the run.
    const bool mark = breakClass == BreakClass::Extend || breakClass == BreakClass::ZWJ ||
                      breakClass == BreakClass::SpacingMark || breakClass == BreakClass::Control;
    const bool arabicDigit = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
    // ASCII has already returned, so the first half covers U+0080 to U+00BF only.
    const bool symbol = c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF);
    return mark || arabicDigit || symbol ? Direction::None : Direction::LeftToRight;
}

} // namespace

// The offset must be less than text.size(), as the first unit is read without a check. The units
// written are 1 or 2, so a loop that adds them moves forward each time.
char32_t CodePointAt(std::u16string_view text, std::size_t offset, std::size_t* units) {
    const char16_t unit = text[offset];
    if (unit >= 0xD800 && unit <= 0xDBFF && offset + 1 < text.size() &&
        text[offset + 1] >= 0xDC00 && text[offset + 1] <= 0xDFFF) {
        *units = 2;
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (static_cast<char32_t>(text[offset + 1]) - 0xDC00);
    }
    *units = 1;
    return unit;
}

// One pass decides, before each code point, whether it joins the one before. The rules need only
// the previous class and the three variables below. For e, U+0301, x the result is 0, 2, 3: the
// accent joins the e, the x does not.
std::vector<std::size_t> GraphemeBoundaries(std::u16string_view text) {
    std::vector<std::size_t> boundaries;
    if (text.empty())
        return boundaries;
    boundaries.push_back(0);
    std::size_t units = 0;
    // The first code point has nothing to join, so it only sets the starting state, and the loop
    // begins after it.
    BreakClass previous = BreakClassOf(CodePointAt(text, 0, &units));
    // GB11: a pictographic character, then Extend*, then ZWJ joins the next pictograph.
    bool pictographicThenExtends = previous == BreakClass::Pictographic;
    bool pictographicZwj = false;
    // GB12, GB13: regional indicators pair up from the start of their run.
    int regionalIndicators = previous == BreakClass::RegionalIndicator ? 1 : 0;
    for (std::size_t offset = units; offset < text.size(); offset += units) {
        const BreakClass next = BreakClassOf(CodePointAt(text, offset, &units));
        bool joins;
        // The first rule that matches decides, so the order matters. CR LF must come before the
        // control rule, which would part them, and the control rule before the Extend rule, so
        // that a mark after a line feed starts its own cluster.
        if (previous == BreakClass::CR && next == BreakClass::LF)
            joins = true; // GB3
        else if (IsControl(previous) || IsControl(next))
            joins = false; // GB4, GB5
        else if (previous == BreakClass::L && (next == BreakClass::L || next == BreakClass::V ||
                                               next == BreakClass::LV || next == BreakClass::LVT))
            joins = true; // GB6
        else if ((previous == BreakClass::LV || previous == BreakClass::V) &&
                 (next == BreakClass::V || next == BreakClass::T))
            joins = true; // GB7
        else if ((previous == BreakClass::LVT || previous == BreakClass::T) &&
                 next == BreakClass::T)
            joins = true; // GB8
        else if (next == BreakClass::Extend || next == BreakClass::ZWJ ||
                 next == BreakClass::SpacingMark || previous == BreakClass::Prepend)
            joins = true; // GB9, GB9a, GB9b
        else if (pictographicZwj && next == BreakClass::Pictographic)
            joins = true; // GB11
        else if (previous == BreakClass::RegionalIndicator && next == BreakClass::RegionalIndicator)
            joins = regionalIndicators % 2 == 1; // GB12, GB13
        else
            joins = false; // GB999
        if (!joins)
            boundaries.push_back(offset);

        // This reads pictographicThenExtends as it stood before this code point, so it must come
        // before the next assignment, which clears that flag at a ZWJ.
        pictographicZwj = pictographicThenExtends && next == BreakClass::ZWJ;
        pictographicThenExtends = next == BreakClass::Pictographic ||
                                  (pictographicThenExtends && next == BreakClass::Extend);
        // The count covers the run up to the previous code point when the rule reads it. Four
        // indicators at offsets 0, 2, 4 and 6 meet counts 1, 2 and 3: join, break, join, so the
        // boundaries are 0, 4 and 8.
        regionalIndicators = next == BreakClass::RegionalIndicator ? regionalIndicators + 1 : 0;
        previous = next;
    }
    // The loop pushes only offsets below text.size(), so the end is not pushed twice.
    boundaries.push_back(text.size());
    return boundaries;
}

// A forward pass and a backward pass carry the nearest direction over neutral characters, and an
// offset is inside where both are right to left. For a Hebrew letter, a space and a Hebrew letter,
// offsets 1 and 2 are inside, 0 and 3 are not.
std::vector<bool> InsideRightToLeftRuns(std::u16string_view text) {
    // The direction of the last character with one before each offset, and of the next after.
    std::vector<Direction> before(text.size() + 1, Direction::None);
    std::vector<Direction> after(text.size() + 1, Direction::None);
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += units) {
        const Direction direction = DirectionOf(CodePointAt(text, offset, &units));
        // A surrogate pair fills two entries, the offset in its middle and the one after it. A
        // neutral character passes on what stood before it.
        for (std::size_t i = offset + 1; i <= offset + units; ++i)
            before[i] = direction != Direction::None ? direction : before[offset];
    }
    // The test comes before the decrement, so the unsigned offset reaches 0 without wrapping, and
    // an empty text skips the loop.
    for (std::size_t offset = text.size(); offset-- > 0;) {
        const char16_t unit = text[offset];
        if (unit >= 0xDC00 && unit <= 0xDFFF && offset > 0 && text[offset - 1] >= 0xD800 &&
            text[offset - 1] <= 0xDBFF) {
            // The pair's own direction is stored at its first unit, which the next step reaches
            // and decodes whole.
            after[offset] = after[offset + 1]; // inside a surrogate pair
            continue;
        }
        const Direction direction = DirectionOf(CodePointAt(text, offset, &units));
        after[offset] = direction != Direction::None ? direction : after[offset + units];
    }
    std::vector<bool> inside(text.size() + 1);
    for (std::size_t i = 0; i <= text.size(); ++i)
        inside[i] = before[i] == Direction::RightToLeft && after[i] == Direction::RightToLeft;
    return inside;
}

// A left-to-right letter drops the start found so far, and the next right-to-left character sets a
// new one. Neutral characters change nothing, so trailing punctuation stays in the run: for "ab",
// a space, two Hebrew letters and "!" the result is 3.
std::optional<std::size_t> FinalRightToLeftRun(std::u16string_view text) {
    std::optional<std::size_t> start;
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += units) {
        const Direction direction = DirectionOf(CodePointAt(text, offset, &units));
        if (direction == Direction::LeftToRight)
            start.reset();
        else if (direction == Direction::RightToLeft && !start)
            start = offset;
    }
    return start;
}

// The same search as in BreakClassOf, so kRightToLeftRanges must be sorted too. The comparison
// with begin comes first because a character below the first range has no range before it.
bool IsRightToLeft(char32_t character) {
    const auto after =
        std::upper_bound(std::begin(kRightToLeftRanges), std::end(kRightToLeftRanges), character,
                         [](char32_t x, const CodePointRange& r) { return x < r.first; });
    return after != std::begin(kRightToLeftRanges) && character <= std::prev(after)->last;
}

} // namespace vuveza::text
