// What an entry of the configuration shows as its value: the display text from the data set made
// readable by the entry's keys (decimals, mapped values, values that count as none, lists, ages
// and durations, a suffix), else its default value; or nothing, when it takes no line.
#pragma once

#include "vuveza/ConfigurationPlan.h"

#include <optional>
#include <string>

namespace vuveza::screen {

// `fromDataSet` is the display text of the entry's element, empty when no tag gave a value;
// `decimalSeparator` the user's, read when the entry has Decimals. Without the keys that read
// each value (SectionVisit::ReadsEachValue) the text is one value, rounded and followed by the
// suffix. With them each backslash-separated value is trimmed, and a value that counts as empty
// is left out; a mapped value shows its mapped text, any other is rounded and formatted. The
// values are joined by the separator (empty and repeated ones left out) or by backslashes. A text
// with no value left shows the default value, or nothing when the entry hides when empty.
std::optional<std::u16string> ShownValue(const config::SectionVisit& visit,
                                         const std::u16string& fromDataSet,
                                         const std::u16string& decimalSeparator);

// "036Y" as "36 y", "004M" as "4 m", "002W" as "2 w", "012D" as "12 d"; any text that is not one
// to three digits and one of those letters stays as it is.
std::u16string AgeText(const std::u16string& value);

// A number of milliseconds as a duration: "250 ms" below a second, then whole seconds rounded
// ("12 s"), minutes and seconds ("20 min 10 s", "3 min"), hours and minutes ("1 h 5 min").
// Text that is not a number of at least 0 stays as it is.
std::u16string DurationText(const std::u16string& milliseconds);

} // namespace vuveza::screen
