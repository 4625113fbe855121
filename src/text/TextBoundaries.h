// Where a line of UTF-16 text may be cut without changing what the rest of it looks like: at the
// boundaries of extended grapheme clusters (Unicode's UAX #29), so that a base letter keeps its
// combining marks, a surrogate pair, a Hangul syllable of jamo, an emoji sequence or a flag
// stays whole; and what runs right to left, so that a cut keeps the shaping of an Arabic or
// Hebrew run. The tables come from the Unicode Character Database (UnicodeTables.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vuveza::text {

// The offsets, in code units, at which `text` may be cut into grapheme clusters: 0, every
// boundary between two clusters, and text.size() (nothing for an empty text). An unpaired
// surrogate is a cluster of its own.
std::vector<std::size_t> GraphemeBoundaries(std::u16string_view text);

// Whether a character is strongly right to left (Bidi_Class R or AL).
bool IsRightToLeft(char32_t character);

// For every offset 0 to text.size(), whether it stands inside a right-to-left run: after a
// strongly right-to-left character and before another, with no left-to-right letter between
// them. Cutting there would reshape the run (Arabic letters join) and cut it at the end a reader
// of the run does not see first. Letters of ASCII and characters from U+00C0 on that are neither
// right to left, marks, Arabic digits nor punctuation and symbols (U+2000 to U+2BFF) count as
// left-to-right letters.
std::vector<bool> InsideRightToLeftRuns(std::u16string_view text);

// Where the right-to-left run that `text` ends with begins: the offset of the first
// right-to-left character after the last left-to-right letter (as above). Nothing when the last
// character with a direction is a left-to-right letter, or there is none.
std::optional<std::size_t> FinalRightToLeftRun(std::u16string_view text);

// The code point at `offset` (a surrogate pair as one; an unpaired surrogate as itself) and the
// units it takes.
char32_t CodePointAt(std::u16string_view text, std::size_t offset, std::size_t* units);

} // namespace vuveza::text
