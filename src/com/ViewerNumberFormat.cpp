// Number patterns of the viewer notes, independent of the C library's locale.
#include "com/ViewerNumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace ORN_image_com_impl {
namespace {

std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace

std::u16string FormatWholeNumber(double value) {
    if (!std::isfinite(value))
        return {};
    const double rounded = std::round(value);
    if (rounded == 0.0)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", rounded);
    return Widen(text);
}

double ReadDecimalNumber(std::u16string_view text, std::u16string_view separator) {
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

} // namespace ORN_image_com_impl
