// The value text of an entry; see ShownValue.h.
#include "screen/ShownValue.h"

#include "dicom/DecimalRounding.h"
#include "dicom/ValueDisplayFormatting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace vuveza::screen {

using config::SectionVisit;
using config::ValueFormat;
using dicom::AnsiToUtf16;

namespace {

// Control characters, NUL among them, count as blank too; a no-break space does not.
bool IsBlank(char16_t c) {
    return c <= u' ';
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// A decimal number as written in DS and IS values ("+05.50"), as its digits without the sign,
// leading zeros of the integer part, trailing zeros of the fraction and a lone point, and its
// sign: "-0" for every way of writing minus zero reads as "0". Nothing for other text.
std::optional<std::u16string> CanonicalNumber(std::u16string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find(u'.');
    std::u16string_view whole = text.substr(0, point);
    std::u16string_view fraction =
        point == std::u16string_view::npos ? std::u16string_view() : text.substr(point + 1);
    // Either side of the point may be missing, as in "5." or ".5", but not both. A second point
    // lands in the fraction and fails the digit test; an exponent fails it too.
    if ((whole.empty() && fraction.empty()) || !std::all_of(whole.begin(), whole.end(), IsDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), IsDigit))
        return std::nullopt;
    while (!whole.empty() && whole.front() == u'0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == u'0')
        fraction.remove_suffix(1);
    // "+05.50" has been cut to "5" and "5" and reads "5.5"; ".50" has no whole digits and reads
    // "0.5". Keeping the digits as text compares numbers of any length exactly.
    std::u16string canonical(whole.empty() ? u"0" : whole);
    if (!fraction.empty())
        canonical += u"." + std::u16string(fraction);
    if (negative && canonical != u"0")
        canonical.insert(0, 1, u'-');
    return canonical;
}

// Two numbers compare by their worth, so a listed "0" also catches "0.00" and "-0". When either
// side is not a number, the texts must be identical.
bool CountsAsEmpty(const SectionVisit& visit, std::u16string_view value) {
    const auto number = CanonicalNumber(value);
    return std::any_of(visit.emptyValues.begin(), visit.emptyValues.end(),
                       [&](const std::string& empty) {
                           const std::u16string text = AnsiToUtf16(empty);
                           if (number)
                               if (const auto emptyNumber = CanonicalNumber(text))
                                   return *emptyNumber == *number;
                           return text == value;
                       });
}

// The first mapping with exactly this text wins; unlike in CountsAsEmpty, one for "1" does not
// apply to "01". A mapping to an empty text returns that empty text, which is not the same as
// finding no mapping.
std::optional<std::u16string> Mapped(const SectionVisit& visit, std::u16string_view value) {
    for (const config::ValueMapping& mapping : visit.valueMap)
        if (AnsiToUtf16(mapping.stored) == value)
            return AnsiToUtf16(mapping.shown);
    return std::nullopt;
}

std::u16string Formatted(const SectionVisit& visit, std::u16string value,
                         const std::u16string& decimalSeparator) {
    if (visit.decimals)
        value = dicom::RoundDecimalValues(value, *visit.decimals, decimalSeparator);
    if (visit.valueFormat == ValueFormat::Age)
        return AgeText(value);
    if (visit.valueFormat == ValueFormat::Duration)
        return DurationText(value);
    return value;
}

// The values of a multi-valued text one by one, as ShownValue.h describes.
std::u16string EachValueShown(const SectionVisit& visit, std::u16string_view text,
                              const std::u16string& decimalSeparator) {
    std::vector<std::u16string> shown;
    while (true) {
        const std::size_t backslash = text.find(u'\\');
        const std::u16string_view value = Trimmed(text.substr(0, backslash));
        if (!CountsAsEmpty(visit, value)) {
            // The argument of value_or is evaluated for a mapped value as well; its formatted text
            // is then discarded.
            std::u16string one =
                Mapped(visit, value)
                    .value_or(Formatted(visit, std::u16string(value), decimalSeparator));
            // Values are compared as shown, so two stored values mapped to one word appear once.
            // With the separator ", " the text 1\2\1 gives "1, 2"; without a separator nothing is
            // dropped here and it stays 1\2\1.
            const bool dropped =
                visit.separator &&
                (one.empty() || std::find(shown.begin(), shown.end(), one) != shown.end());
            if (!dropped)
                shown.push_back(std::move(one));
        }
        // This has to come before the removal: npos + 1 wraps to 0, so the last value would be
        // read again without end.
        if (backslash == std::u16string_view::npos)
            break;
        text.remove_prefix(backslash + 1);
    }
    const std::u16string separator = visit.separator ? AnsiToUtf16(*visit.separator) : u"\\";
    std::u16string joined;
    for (std::size_t i = 0; i < shown.size(); ++i)
        joined += (i == 0 ? u"" : separator) + shown[i];
    // Values that are all empty leave nothing, not a row of backslashes.
    if (std::all_of(shown.begin(), shown.end(),
                    [](const std::u16string& one) { return one.empty(); }))
        return {};
    return joined;
}

std::u16string Number(long long value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::optional<std::u16string> ShownValue(const SectionVisit& visit,
                                         const std::u16string& fromDataSet,
                                         const std::u16string& decimalSeparator) {
    std::u16string value = fromDataSet;
    if (!value.empty()) {
        if (visit.ReadsEachValue())
            value = EachValueShown(visit, value, decimalSeparator);
        else if (visit.decimals)
            value = dicom::RoundDecimalValues(value, *visit.decimals, decimalSeparator);
    }
    // Also reached when EachValueShown left nothing. The default goes out as configured, without
    // suffix or rounding. No value at all makes AddEntryNote skip the entry, while an empty text
    // still gives it a place on the screen.
    if (value.empty()) {
        if (visit.defaultValue.empty() && visit.hideWhenEmpty)
            return std::nullopt;
        return AnsiToUtf16(visit.defaultValue);
    }
    return value + AnsiToUtf16(visit.suffix);
}

std::u16string AgeText(const std::u16string& value) {
    const std::u16string_view text = value;
    // The length is tested first because end() - 1 needs at least one character.
    if (text.size() < 2 || text.size() > 4 || !std::all_of(text.begin(), text.end() - 1, IsDigit))
        return value;
    std::u16string unit;
    switch (text.back()) {
    case u'Y':
        unit = u" y";
        break;
    case u'M':
        unit = u" m";
        break;
    case u'W':
        unit = u" w";
        break;
    case u'D':
        unit = u" d";
        break;
    default:
        return value;
    }
    std::u16string_view digits = text.substr(0, text.size() - 1);
    // The last digit stays even when it is zero: "000D" becomes "0 d".
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove_prefix(1);
    return std::u16string(digits) + unit;
}

std::u16string DurationText(const std::u16string& milliseconds) {
    std::string ascii;
    for (const char16_t c : Trimmed(milliseconds)) {
        // Narrowing could turn another character into an ASCII one, U+0131 into the digit 1 for
        // example, so such text is returned untouched.
        if (c > 0x7F)
            return milliseconds;
        ascii += static_cast<char>(c);
    }
    // from_chars accepts a minus sign but no plus sign.
    if (!ascii.empty() && ascii.front() == '+')
        ascii.erase(0, 1);
    double value = 0;
    // Reads a point as the decimal sign whatever the locale and stops at the first character that
    // does not fit, hence the check of end. It also accepts "nan" and "inf": the negated
    // comparison turns away the first, the upper limit the second.
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    // Ten thousand years is more than any acquisition lasts, and keeps the sums exact.
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size() ||
        !(value >= 0) || value > 3.2e14)
        return milliseconds;
    // From 999.5 on, rounding would give "1000 ms"; such a value goes on and shows as "1 s".
    if (value < 999.5)
        return Number(std::llround(value)) + u" ms";
    const long long seconds = std::llround(value / 1000);
    // The rounded seconds choose the unit: 59500 ms round to 60 and show as "1 min", not "60 s".
    if (seconds < 60)
        return Number(seconds) + u" s";
    if (seconds < 3600) {
        const long long rest = seconds % 60;
        return Number(seconds / 60) + u" min" + (rest != 0 ? u" " + Number(rest) + u" s" : u"");
    }
    // Rounded from the milliseconds again, since rounding the rounded seconds could go up twice:
    // 3689600 ms are 61.49 minutes and show as "1 h 1 min", but by way of 3690 s they would become
    // 62 minutes.
    const long long minutes = std::llround(value / 60000);
    const long long rest = minutes % 60;
    return Number(minutes / 60) + u" h" + (rest != 0 ? u" " + Number(rest) + u" min" : u"");
}

} // namespace vuveza::screen
