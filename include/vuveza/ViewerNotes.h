// The five viewer notes: the lines a viewer fills through the Info object (zoom, presentation
// state, VOI, window centre and width). They close the bottom-left corner after every configured
// entry, in this order, each its name, the delimiter and the value, and the Info object finds
// them by their position from the back of that corner. Their numbers are written in fixed
// patterns with the user's decimal separator and read back with it, whatever C locale the host
// process has set; a host that shows a note's text writes it the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vuveza::config {

enum class ViewerNote { Zoom, PS, VOI, WC, WW };

// How a note's value is written.
enum class ViewerValue {
    Percent,     // "#%": a zoom factor as a whole percentage, nothing at all when that is 0
    Text,        // as the viewer gives it
    TwoDecimals, // "0.00": at least one digit, the separator, exactly two digits; or, where the
                 // configuration asks for it, significant digits (WindowSignificantDigits)
};

// [General] WindowSignificantDigits counts from 1 to this: a double holds 15 decimal digits.
inline constexpr std::int32_t kMostWindowSignificantDigits = 15;

struct ViewerNoteLine {
    ViewerNote note;
    std::string_view name;
    ViewerValue value;
};

// Top to bottom, in the order of ViewerNote.
inline constexpr std::array<ViewerNoteLine, 5> kViewerNotes = {{
    {ViewerNote::Zoom, "Zoom", ViewerValue::Percent},
    {ViewerNote::PS, "PS", ViewerValue::Text},
    {ViewerNote::VOI, "VOI", ViewerValue::Text},
    {ViewerNote::WC, "WC", ViewerValue::TwoDecimals},
    {ViewerNote::WW, "WW", ViewerValue::TwoDecimals},
}};
inline constexpr std::string_view kViewerNoteDelimiter = ": ";

constexpr const ViewerNoteLine& LineOf(ViewerNote note) {
    return kViewerNotes[static_cast<std::size_t>(note)];
}
// The note's position counted from the back of the bottom-left set: the last (WW) is 1.
constexpr int PositionFromBack(ViewerNote note) {
    return static_cast<int>(kViewerNotes.size() - static_cast<std::size_t>(note));
}

// A number in the note's pattern. Percent: the factor times 100, rounded half away from zero,
// and "%"; empty when that is 0 or the factor is not finite. TwoDecimals: rounded half away from
// zero on the hundredths; empty when not finite. With `significantDigits` (1 to
// kMostWindowSignificantDigits) a TwoDecimals note is rounded half away from zero to that many
// significant digits instead, the digits before the separator always kept, without trailing
// zeros (0.10774 at 4 reads "0.1077", 40 "40", 2063.7 "2064"); the window of a PET in SUV or an
// RT image in its dose units reads as more than "0.11". Text notes hold no number: empty.
std::u16string ViewerNumberText(ViewerNote note, double number, std::u16string_view separator,
                                std::optional<std::int32_t> significantDigits = std::nullopt);
// The number a note's value text reads as: a decimal number with an optional sign, fraction in
// `separator` and exponent (Percent: before the last character, the "%", and as a factor);
// 0.0 for anything else, for empty text and for text notes.
double ViewerNumberOf(ViewerNote note, std::u16string_view text, std::u16string_view separator);

} // namespace vuveza::config
