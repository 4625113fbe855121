// Font fitting with bounded work; see FontFitting.h for the rules and why they keep the result.
#include "overlay/FontFitting.h"

#include "gdi/GdiText.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace vuveza::overlay {

using gdi::CreateFontWithHeight;
using gdi::OwnedFont;
using gdi::ReadFont;
using ORN_image::iVISUAL_INFO_SCREEN;
using ORN_image::iVISUAL_NOTE_SET;

namespace {

constexpr std::int64_t kSingleSteps = 64;
constexpr std::int64_t kLargestMagnitude = std::numeric_limits<LONG>::max();
constexpr std::int64_t kNoBound = std::numeric_limits<std::int64_t>::max();

std::int64_t Magnitude(LONG height) {
    return height < 0 ? -static_cast<std::int64_t>(height) : height;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int NoteCount(const iVISUAL_INFO_SCREEN& screen) {
    return screen.TopLeft->GetCount() + screen.TopRight->GetCount() +
           screen.BottomLeft->GetCount() + screen.BottomRight->GetCount();
}

// The gaps between the notes of a set: its height less the notes' own heights.
std::int64_t Gaps(const iVISUAL_NOTE_SET& set) {
    std::int64_t notes = 0;
    for (int i = 0; i < set.GetCount(); ++i)
        notes += set.At(i).GetHeight();
    return set.GetHeight() - notes;
}

// The notes of a set that take a line: a note without height (one that takes no line, or that
// could not be measured) does not grow with the font.
std::int64_t Lines(const iVISUAL_NOTE_SET& set) {
    std::int64_t lines = 0;
    for (int i = 0; i < set.GetCount(); ++i)
        lines += set.At(i).GetHeight() > 0 ? 1 : 0;
    return lines;
}

// The largest magnitude at which the stacks might still fit; above it the fit test fails.
std::int64_t FittingBound(const iVISUAL_INFO_SCREEN& screen) {
    const std::int64_t height = screen.GetHeight();
    const std::int64_t width = screen.GetWidth();
    const std::int64_t rowGap = height * screen.GetSpaceY() / 100;
    const std::int64_t columnGap = width * screen.GetSpaceX() / 100;
    // Row widths never go below 0, so less room than the column gap fails every height.
    if (width < columnGap)
        return 0;
    std::int64_t bound = kNoBound;
    const iVISUAL_NOTE_SET* columns[2][2] = {{screen.TopLeft, screen.BottomLeft},
                                             {screen.TopRight, screen.BottomRight}};
    for (const auto& column : columns) {
        const std::int64_t notes = Lines(*column[0]) + Lines(*column[1]);
        if (notes == 0) {
            if (height < rowGap)
                return 0;
            continue;
        }
        // Gaps may be negative (a negative note spacing), so they count as they are.
        const std::int64_t room = height - rowGap - Gaps(*column[0]) - Gaps(*column[1]);
        // notes * (m - 2) > room fails the column.
        bound = std::min(bound, std::max<std::int64_t>(0, FloorDiv(room, notes) + 2));
    }
    return bound;
}

// Sets fonts of one description and sign at given magnitudes and reads the signal.
class Stepper {
public:
    Stepper(iVISUAL_INFO_SCREEN& screen, const LOGFONTA& description, int sign)
        : screen_(screen), description_(description), sign_(sign) {}

    // The signal after the step, or nothing when the font cannot be created. keep receives
    // the font that was set, for a later return to it.
    std::optional<bool> Step(std::int64_t magnitude, OwnedFont* keep = nullptr) {
        OwnedFont font(CreateFontWithHeight(description_, static_cast<LONG>(sign_ * magnitude)));
        if (!font)
            return std::nullopt;
        screen_.SetFont(font.Location());
        last_ = magnitude;
        const bool signal = screen_.IsVisible();
        if (keep != nullptr)
            *keep = std::move(font);
        return signal;
    }

    void Return(const OwnedFont& font, std::int64_t magnitude) {
        screen_.SetFont(font.Location());
        last_ = magnitude;
    }

    std::int64_t Last() const { return last_; }

private:
    iVISUAL_INFO_SCREEN& screen_;
    const LOGFONTA& description_;
    int sign_;
    std::int64_t last_ = -1;
};

// Magnitudes first, first + direction, ... : count of them.
struct Candidates {
    std::int64_t first;
    std::int64_t direction;
    std::int64_t count;
    std::int64_t At(std::int64_t index) const { return first + direction * index; }
};

struct Search {
    enum Outcome { Found, NotFound, Stopped } outcome;
    std::int64_t index; // Found: the first candidate with the wanted signal
};

// Finds the first candidate whose signal is wanted: single steps first, then doubling and
// halving. frozen says whether no step can change the signal once it is the unwanted one.
// onUnwanted sees every stepped candidate with the other signal.
// singleSteps is how many candidates are stepped one by one first; the one before the first
// candidate is known to have the unwanted signal.
template <class OnUnwanted>
Search FindFirst(Stepper& stepper, const Candidates& candidates, std::int64_t singleSteps,
                 bool wanted, bool frozen, OnUnwanted onUnwanted) {
    auto step = [&](std::int64_t index) -> std::optional<bool> {
        OwnedFont font;
        const auto signal = stepper.Step(candidates.At(index), &font);
        if (signal && *signal != wanted)
            onUnwanted(index, std::move(font));
        return signal;
    };
    std::int64_t index = 0;
    for (; index < candidates.count && index < singleSteps; ++index) {
        const auto signal = step(index);
        if (!signal)
            return {Search::Stopped, 0};
        if (*signal == wanted)
            return {Search::Found, index};
    }
    if (index == candidates.count)
        return {Search::NotFound, 0};
    std::int64_t miss = index - 1;
    std::int64_t hit = 0;
    for (std::int64_t stride = 2;; stride = std::min<std::int64_t>(stride * 2, kNoBound / 4)) {
        // Without single steps (the start was far out of reach) the answer may be anywhere:
        // the last candidate first, then halving.
        const bool toTheEnd = frozen || index == 0;
        const std::int64_t probe =
            toTheEnd ? candidates.count - 1 : std::min(miss + stride, candidates.count - 1);
        const auto signal = step(probe);
        if (!signal)
            return {Search::Stopped, 0};
        if (*signal == wanted) {
            hit = probe;
            break;
        }
        miss = probe;
        if (probe == candidates.count - 1)
            return {Search::NotFound, 0};
    }
    while (hit - miss > 1) {
        const std::int64_t middle = miss + (hit - miss) / 2;
        const auto signal = step(middle);
        if (!signal)
            return {Search::Stopped, 0};
        if (*signal == wanted)
            hit = middle;
        else
            miss = middle;
    }
    return {Search::Found, hit};
}

} // namespace

void ShrinkFont(iVISUAL_INFO_SCREEN& screen, int minHeight) {
    LOGFONTA description{};
    if (!ReadFont(screen.GetFont(), description))
        return;
    const LONG height = description.lfHeight;
    const int sign = height > 0 ? 1 : -1;
    const std::int64_t smallest = std::max<std::int64_t>(minHeight, 1);
    std::int64_t first = height == 0 ? 1 : Magnitude(height) - 1;
    if (first < smallest)
        return;
    // Only the fit can make the notes shown when the top-left set has notes or nothing is shown.
    const bool onlyFitDecides = !screen.TopLeft->IsEmpty() || !screen.IsVisible();
    std::int64_t singleSteps = kSingleSteps;
    if (onlyFitDecides) {
        const std::int64_t bounded = std::max(smallest, std::min(first, FittingBound(screen)));
        // Skipped heights count as steps taken: single steps would not have ended soon.
        singleSteps = std::max<std::int64_t>(0, kSingleSteps - (first - bounded));
        first = bounded;
    }
    const Candidates candidates{first, -1, first - smallest + 1};
    const bool frozen = NoteCount(screen) == 0;

    Stepper stepper(screen, description, sign);
    const Search search =
        FindFirst(stepper, candidates, singleSteps, true, frozen, [](std::int64_t, OwnedFont&&) {});
    if (search.outcome == Search::Found && stepper.Last() != candidates.At(search.index))
        stepper.Step(candidates.At(search.index));
}

void GrowFont(iVISUAL_INFO_SCREEN& screen, int maxHeight) {
    LOGFONTA description{};
    if (!ReadFont(screen.GetFont(), description))
        return;
    // Where a grow that overshoots returns to.
    OwnedFont fitted(CreateFontIndirectA(&description));
    if (!fitted)
        return;
    const LONG height = description.lfHeight;
    const int sign = height < 0 ? -1 : 1;
    const std::int64_t first = Magnitude(height) + 1;
    std::int64_t last = std::min<std::int64_t>(maxHeight, kLargestMagnitude);
    if (first > last)
        return;
    // No bound from the rectangle here: a platform that caps its font sizes keeps notes at
    // one size above the cap, so heights past the bound can still fit, and doubling finds them.
    const Candidates candidates{first, 1, last - first + 1};
    // Without top-left notes nothing is hidden again once something is shown.
    const bool frozen = screen.TopLeft->IsEmpty();

    Stepper stepper(screen, description, sign);
    std::int64_t fittedIndex = -1;
    const Search search = FindFirst(stepper, candidates, kSingleSteps, false, frozen,
                                    [&](std::int64_t index, OwnedFont&& font) {
                                        if (index > fittedIndex) {
                                            fittedIndex = index;
                                            fitted = std::move(font);
                                        }
                                    });
    const std::int64_t fittedMagnitude =
        fittedIndex < 0 ? Magnitude(height) : candidates.At(fittedIndex);
    switch (search.outcome) {
    case Search::Found:
        // Back to the last height that fitted, unless the last step already is there.
        if (stepper.Last() != fittedMagnitude)
            stepper.Return(fitted, fittedMagnitude);
        break;
    case Search::Stopped:
        if (stepper.Last() >= 0 && stepper.Last() != fittedMagnitude && !screen.IsVisible())
            stepper.Return(fitted, fittedMagnitude);
        break;
    case Search::NotFound:
        break;
    }
}

bool FitToRect(iVISUAL_INFO_SCREEN& screen, int minHeight, int maxHeight, int left, int top,
               int width, int height) {
    if (!screen.SetRect(left, top, width, height))
        return false;
    if (screen.IsVisible())
        GrowFont(screen, maxHeight);
    else
        ShrinkFont(screen, minHeight);
    return true;
}

void SetMinFontHeight(iVISUAL_INFO_SCREEN& screen, int& minHeight, int maxHeight, int m) {
    if (m == minHeight)
        return;
    LOGFONTA description{};
    if (!ReadFont(screen.GetFont(), description))
        return;
    minHeight = m;
    if (Magnitude(description.lfHeight) < m)
        GrowFont(screen, maxHeight);
}

void SetMaxFontHeight(iVISUAL_INFO_SCREEN& screen, int minHeight, int& maxHeight, int m) {
    if (m == maxHeight)
        return;
    LOGFONTA description{};
    if (!ReadFont(screen.GetFont(), description))
        return;
    maxHeight = m;
    if (m < Magnitude(description.lfHeight))
        ShrinkFont(screen, minHeight);
}

} // namespace vuveza::overlay
