// The viewer notes' number patterns, independent of the C library's locale; see
// include/vuveza/ViewerNotes.h.
#include "vuveza/ViewerNotes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vuveza::config {
namespace {

constexpr bool InNoteOrder() {
    for (std::size_t i = 0; i < kViewerNotes.size(); ++i)
        if (static_cast<std::size_t>(kViewerNotes[i].note) != i)
            return false;
    return true;
}
static_assert(InNoteOrder(), "LineOf and PositionFromBack index kViewerNotes by ViewerNote");

// Beyond this magnitude a double has no fractional digits left to round.
constexpr double kExactLimit = 1e15;

std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string WholePercent(double factor) {
    const double percent = factor * 100.0;
    if (!std::isfinite(percent))
        return {};
    const double rounded = std::round(percent);
    if (rounded == 0.0)
        return {};
    char text[400];
    std::snprintf(text, sizeof text, "%.0f%%", rounded);
    return Widen(text);
}

std::u16string TwoDecimals(double value, std::u16string_view separator) {
    if (!std::isfinite(value))
        return {};
    char digits[400];
    if (std::fabs(value) >= kExactLimit) {
        std::snprintf(digits, sizeof digits, "%.0f.00", value);
    } else {
        // Round half away from zero on the hundredths, then print the integer parts exactly.
        const long long hundredths = std::llround(value * 100.0);
        const unsigned long long magnitude =
            static_cast<unsigned long long>(hundredths < 0 ? -hundredths : hundredths);
        std::snprintf(digits, sizeof digits, "%s%llu.%02llu", hundredths < 0 ? "-" : "",
                      magnitude / 100, magnitude % 100);
    }
    std::u16string result = Widen(digits);
    const std::size_t point = result.find(u'.');
    if (point != std::u16string::npos)
        result.replace(point, 1, separator);
    return result;
}

// value rounded half away from zero to `digits` significant digits (at most 15), its whole
// digits always kept, without trailing zeros in the fraction.
std::u16string SignificantDigits(double value, std::int32_t digits, std::u16string_view separator) {
    if (!std::isfinite(value))
        return {};
    const double magnitude = std::fabs(value);
    char text[400];
    if (magnitude >= kExactLimit) {
        std::snprintf(text, sizeof text, "%.0f", value);
        return Widen(text);
    }
    if (magnitude == 0)
        return u"0";
    // The decimals that leave `digits` significant ones; the scaled value stays below 10^16.
    const int leading = static_cast<int>(std::floor(std::log10(magnitude)));
    const int decimals = std::max(0, digits - 1 - leading);
    // Scaled in steps, since 10 to the decimals of the smallest doubles is beyond a double.
    double scaledValue = magnitude;
    for (int left = decimals; left > 0; left -= 300)
        scaledValue *= std::pow(10.0, std::min(left, 300));
    const auto scaled = static_cast<unsigned long long>(std::llround(scaledValue));
    std::string number = std::to_string(scaled);
    if (number.size() <= static_cast<std::size_t>(decimals))
        number.insert(0, static_cast<std::size_t>(decimals) + 1 - number.size(), '0');
    std::string whole = number.substr(0, number.size() - static_cast<std::size_t>(decimals));
    std::string fraction = number.substr(whole.size());
    fraction.erase(fraction.find_last_not_of('0') + 1);
    std::u16string result = Widen((value < 0 && scaled != 0 ? "-" : "") + whole);
    if (!fraction.empty())
        result += std::u16string(separator) + Widen(fraction);
    return result;
}

double DecimalNumber(std::u16string_view text, std::u16string_view separator) {
    // Rewrite into the C locale's form, accepting only sign, digits, one separator, exponent.
    std::string ascii;
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ascii.push_back(static_cast<char>(text[i++]));
        return i - start;
    };
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ascii.push_back(static_cast<char>(text[i++]));
    std::size_t count = digits();
    if (!separator.empty() && text.substr(i).starts_with(separator)) {
        i += separator.size();
        ascii.push_back('.');
        count += digits();
    }
    if (count == 0)
        return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            ascii.push_back(static_cast<char>(text[i++]));
        if (digits() == 0)
            return 0.0;
    }
    if (i != text.size())
        return 0.0;
    // from_chars, unlike strtod, ignores whatever C locale the host process has set.
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    return error == std::errc() && end == ascii.data() + ascii.size() ? value : 0.0;
}

} // namespace

std::u16string ViewerNumberText(ViewerNote note, double number, std::u16string_view separator,
                                std::optional<std::int32_t> significantDigits) {
    switch (LineOf(note).value) {
    case ViewerValue::Percent:
        return WholePercent(number);
    case ViewerValue::TwoDecimals:
        if (significantDigits && *significantDigits >= 1 &&
            *significantDigits <= kMostWindowSignificantDigits)
            return SignificantDigits(number, *significantDigits, separator);
        return TwoDecimals(number, separator);
    case ViewerValue::Text:
        break;
    }
    return {};
}

double ViewerNumberOf(ViewerNote note, std::u16string_view text, std::u16string_view separator) {
    if (text.empty())
        return 0.0;
    switch (LineOf(note).value) {
    case ViewerValue::Percent:
        text.remove_suffix(1);
        return DecimalNumber(text, separator) * 0.01;
    case ViewerValue::TwoDecimals:
        return DecimalNumber(text, separator);
    case ViewerValue::Text:
        break;
    }
    return 0.0;
}

} // namespace vuveza::config
