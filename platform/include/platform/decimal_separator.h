// The decimal separator of the user's regional settings, read in one place for every number
// the component shows.
#pragma once

#include "platform/win32.h"

#include <string>

namespace vuveza::platform {

// "." when the settings give none.
VUVEZA_PLATFORM_API std::u16string UserDecimalSeparator();

} // namespace vuveza::platform
