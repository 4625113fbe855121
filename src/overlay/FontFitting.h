// Font fitting: the one font height of the info screen, stepped a pixel at a time between a
// smallest and a largest character height until the four corner stacks fit the rectangle.
// The owner (the wrapper) holds the two limits and forwards to these functions.
//
// Heights are LOGFONTA heights: a negative one is a character height, a positive one a cell
// height. Fitting keeps the sign, changes the magnitude and compares the magnitude with the
// limits. The fit signal is the info screen's visibility right after each new font, because
// setting a font ends with the fit test that shows or hides the notes.
//
// Every operation finishes in bounded time, whatever the limits (up to 2^31 - 1, negative or
// crossed) and whatever the notes; at most about 130 fonts are ever tried:
// - A shrink never tries heights at which the notes cannot fit while only the fit can change
//   the signal. A note is taken to be at least its character height minus two pixels tall (a
//   cell is never lower than the character height; halving the measured size loses one pixel),
//   so a column of k notes needs about k times the height; a rectangle with less room than the
//   configured spaces leaves nothing to try but the limit. A platform that caps font sizes
//   keeps notes at the size of the too-large start there, so the skipped heights still fail.
// - The first 64 heights (skipped ones included) are stepped one by one, exactly as described
//   above. After that the steps double until the signal changes and the answer is found by
//   halving, which gives the height single steps give for notes whose size grows with the
//   font.
// - Where no step can change the signal any more (no notes at all; no top-left notes, which the
//   fit test reads as the shown state, and the notes already shown) the doubling goes straight
//   to the limit.
// - A shrink never makes a height of 0 (the default size, not a small one): the smallest
//   magnitude it sets is 1, so a minimum of 0 or below acts as 1 and cannot alternate between
//   0 and -1 for ever.
// So every case in which single steps end within 64 pixels of the start ends exactly as they
// do; only heights that cannot fit are skipped.
//
// A font that cannot be read or created stops fitting silently with the last font set (after
// a grow, the largest one that fitted). What the info screen's SetFont raises passes on.
#pragma once

#include "overlay/VisualInfoScreen.h"

namespace vuveza::overlay {

// Gives the screen the rectangle; if that succeeds, grows the font while the notes are shown,
// else shrinks it. Returns the rectangle's result: false without fitting when it failed.
bool FitToRect(ORN_image::iVISUAL_INFO_SCREEN& screen, int minHeight, int maxHeight, int left,
               int top, int width, int height);

// Steps the height toward smaller magnitudes until the notes fit or the next magnitude would be
// below minHeight (nothing changes then).
void ShrinkFont(ORN_image::iVISUAL_INFO_SCREEN& screen, int minHeight);

// Steps the height toward larger magnitudes while the notes still fit and the magnitude stays
// at most maxHeight; the first height that does not fit is taken back.
void GrowFont(ORN_image::iVISUAL_INFO_SCREEN& screen, int maxHeight);

// Stores m as the smallest height (unless the font cannot be read) and grows the font when its
// magnitude is below m. Neither limit is checked against the other.
void SetMinFontHeight(ORN_image::iVISUAL_INFO_SCREEN& screen, int& minHeight, int maxHeight, int m);

// Stores m as the largest height (unless the font cannot be read) and shrinks the font when m
// is below its magnitude.
void SetMaxFontHeight(ORN_image::iVISUAL_INFO_SCREEN& screen, int minHeight, int& maxHeight, int m);

} // namespace vuveza::overlay
