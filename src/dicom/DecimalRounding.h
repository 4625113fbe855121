// Numbers in a note's value text rounded to a configured count of decimals, for the entries
// whose values are measurements (slice thickness, TR, kVp).
#pragma once

#include "vuveza/ConfigurationPlan.h"

#include <string>

namespace vuveza::dicom {

using config::kMostDecimals;

// Each backslash-separated value of `text` that is one decimal number (blanks around it, a sign,
// digits with at most one decimal point written as "." or as `separator`, an exponent after "E"
// or "e") is rounded to `decimals` digits, half away from zero, and written with `separator`:
// without a leading "+", and "-0" as "0". Any other value stays as it is, and so does a number of
// more than 64 digits or with an exponent beyond 64 either way (nothing a display needs).
// `decimals` outside 0 to kMostDecimals leaves the whole text as it is.
std::u16string RoundDecimalValues(const std::u16string& text, int decimals,
                                  const std::u16string& separator);

} // namespace vuveza::dicom
