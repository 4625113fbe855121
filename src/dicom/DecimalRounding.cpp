// Rounding works on the written digits, never through a double, so "2.675" rounds to "2.68" as
// it reads, and a value of any length costs one pass over its characters.
#include "dicom/DecimalRounding.h"

#include <cstddef>
#include <optional>

namespace vuveza::dicom {
namespace {

// Rounds the numbers in a backslash-separated text as strings of digits. RoundDecimalValues cuts
// the text into values and hands each to Parse, which gives the digits without their point plus
// the point's position, or nothing, and then the value is copied unchanged. Rounded cuts or pads
// those digits, lets Increment carry, and puts the separator back in.
constexpr std::size_t kMostDigits = 64;
constexpr int kMostExponent = 64;

bool IsDigit(char16_t character) {
    return character >= u'0' && character <= u'9';
}

bool IsBlank(char16_t character) {
    return character == u' ';
}

// A number as its digits and where the decimal point stands among them.
struct Decimal {
    bool negative = false;
    std::u16string digits;
    // "12.5" gives digits "125" and point 2; "5E-3" gives "5" and point 1 - 3 = -2.
    long point = 0; // digits before the point; below 0 or beyond the digits for exponents
};

std::optional<Decimal> Parse(std::u16string_view text, char16_t separator) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    Decimal number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        number.negative = text[at++] == u'-';
    bool seenPoint = false;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (IsDigit(c)) {
            // Leading zeros count towards the limit too.
            if (number.digits.size() == kMostDigits)
                return std::nullopt;
            number.digits += c;
            if (!seenPoint)
                ++number.point;
        } else if ((c == u'.' || c == separator) && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (number.digits.empty())
        return std::nullopt;
    if (at < text.size() && (text[at] == u'E' || text[at] == u'e')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
            negativeExponent = text[at++] == u'-';
        int exponent = 0;
        const std::size_t first = at;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            exponent = exponent * 10 + (text[at] - u'0');
            // Checked after each digit, so the int cannot overflow however long the exponent is.
            if (exponent > kMostExponent)
                return std::nullopt;
        }
        if (at == first)
            return std::nullopt;
        number.point += negativeExponent ? -exponent : exponent;
    }
    // Leftover characters reject the whole value: "1.2.3" stops at its second point and "5 mm" at
    // the blank.
    if (at != text.size())
        return std::nullopt;
    return number;
}

// Adds one unit in the last place of a string of digits.
void Increment(std::u16string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != u'9') {
            ++digits[i];
            return;
        }
        digits[i] = u'0';
    }
    // Reached when every digit was 9 ("99" becomes "100") or there were none: ".5" to 0 decimals
    // keeps no digits and becomes "1".
    digits.insert(digits.begin(), u'1');
}

std::u16string Rounded(Decimal number, int decimals, const std::u16string& separator) {
    std::u16string& digits = number.digits;
    // Zeros stand in for the places after the point: "5E-3" becomes "005" with point 0, which
    // gives "0.01" at 2 decimals.
    if (number.point < 0) {
        digits.insert(0, static_cast<std::size_t>(-number.point), u'0');
        number.point = 0;
    }
    const std::size_t kept = static_cast<std::size_t>(number.point) + decimals;
    // Read before the resize, which drops the deciding digit.
    const bool roundUp = digits.size() > kept && digits[kept] >= u'5';
    digits.resize(kept, u'0');
    if (roundUp)
        Increment(digits);
    // Counted after the carry, which may add a digit: "9.99" to 1 decimal goes from "99" to "100",
    // so two integer digits and "10.0".
    const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(decimals);
    std::size_t leading = 0;
    while (leading + 1 < integerDigits && digits[leading] == u'0')
        ++leading;
    std::u16string text;
    // Tested on the rounded digits, so "-0.004" to 2 decimals gives "0.00".
    if (number.negative && digits.find_first_not_of(u'0') != std::u16string::npos)
        text += u'-';
    text.append(digits, leading, integerDigits - leading);
    if (integerDigits == 0)
        text += u'0';
    if (decimals > 0)
        text += separator + digits.substr(integerDigits);
    return text;
}

} // namespace

std::u16string RoundDecimalValues(const std::u16string& text, int decimals,
                                  const std::u16string& separator) {
    if (decimals < 0 || decimals > kMostDecimals)
        return text;
    // A separator of several characters is written but not recognised in the input.
    const char16_t alsoPoint = separator.size() == 1 ? separator.front() : u'.';
    std::u16string result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(u'\\', start);
        const std::u16string_view value = std::u16string_view(text).substr(
            start, end == std::u16string::npos ? end : end - start);
        if (const auto number = Parse(value, alsoPoint))
            result += Rounded(*number, decimals, separator);
        else
            result += value;
        if (end == std::u16string::npos)
            return result;
        result += u'\\';
        start = end + 1;
    }
}

} // namespace vuveza::dicom
