// Long notes cut instead of the overlay hidden: when the stacks of a row (top left and top right,
// or bottom left and bottom right) are too wide together, their widest notes are cut, at the end,
// with an ellipsis, down to one width that lets the row fit, while the narrower notes keep their
// whole text. A note is cut only between grapheme clusters and never inside a right-to-left run
// but before a blank (text/TextBoundaries.h), keeps its label, and keeps at least its first
// character (the first word of a right-to-left run). Cutting cannot make a column fit: the
// heights of the notes stay.
#pragma once

#include "overlay/TanVisualInfoScreenImpl.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vuveza::overlay {

using CuttableScreen = ORN_image_impl::TanVisualInfoScreenImpl<>;

// Every note shows its whole text again.
void ShowWholeNotes(CuttableScreen& screen);

// Cuts the notes of each row that is too wide, then runs the fit test, which shows the notes
// when they fit. Cuts nothing when the columns do not fit, nor in a row that cannot fit even
// with each of its notes cut to its first character.
void CutToFit(CuttableScreen& screen);

// Where a note's text (`full`, of which the first `label` units are kept whole) may end when it
// is cut, in ascending order: at every boundary between grapheme clusters after the label and
// its first character that is not a blank, that is not inside a right-to-left run or stands
// before a blank there; never at its end. Empty when the text cannot be cut shorter.
std::vector<std::size_t> CutEnds(const std::u16string& full, std::size_t label);

// The text a note shows cut at `end`: what stands before it, without trailing blanks, and an
// ellipsis. When that text ends in a right-to-left run, the ellipsis stands before the run: the
// line reads left to right, so the run's end, which a reader of it reaches last, is its left.
std::u16string CutText(const std::u16string& full, std::size_t end);

} // namespace vuveza::overlay
