// The number patterns of the viewer notes: "#" for the zoom (a whole number, nothing at all for
// 0) and "0.00" for window centre and width, written and read with the user's decimal separator.
#pragma once

#include <string>
#include <string_view>

namespace ORN_image_com_impl {

// Rounded half away from zero to a whole number; empty when that is 0 or the value is not finite.
std::u16string FormatWholeNumber(double value);
// At least one digit before the separator and exactly two after it; empty when not finite.
std::u16string FormatTwoDecimals(double value, std::u16string_view separator);
// A decimal number with an optional sign, fraction and exponent; 0.0 for anything else.
double ReadDecimalNumber(std::u16string_view text, std::u16string_view separator);

} // namespace ORN_image_com_impl
