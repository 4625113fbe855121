// The number patterns of the viewer notes: "#" for the zoom (a whole number, nothing at all for
// 0) and "0.00" for window centre and width (vuveza::platform::FormatTwoDecimals, which hosts
// share), written and read with the user's decimal separator.
#pragma once

#include <string>
#include <string_view>

namespace ORN_image_com_impl {

// Rounded half away from zero to a whole number; empty when that is 0 or the value is not finite.
std::u16string FormatWholeNumber(double value);
// A decimal number with an optional sign, fraction and exponent; 0.0 for anything else.
double ReadDecimalNumber(std::u16string_view text, std::u16string_view separator);

} // namespace ORN_image_com_impl
