// Reads LOCALE_SDECIMAL once per call; the settings may change while a viewer runs.
#include "platform/decimal_separator.h"

namespace vuveza::platform {

std::u16string UserDecimalSeparator() {
    WCHAR buffer[8] = {};
    const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
    if (length <= 1)
        return u".";
    return std::u16string(AsU16(buffer), static_cast<std::size_t>(length - 1));
}

} // namespace vuveza::platform
