// Cutting long notes to fit; see NoteCutting.h.
#include "overlay/NoteCutting.h"

#include "text/TextBoundaries.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace vuveza::overlay {

using ORN_image_impl::TanVisualTextObjectNote;

namespace {

bool IsBlank(char16_t c) {
    return c <= u' ';
}

// One note of a row that is too wide: its whole width, where it may end when cut, and the
// widths of those cuts as far as they are measured.
class CutNote {
public:
    explicit CutNote(TanVisualTextObjectNote& note)
        : note_(note), full_(note.Text()), width_(note.GetWidth()),
          ends_(CutEnds(full_, std::min(note.LabelLength(), full_.size()))) {}

    int Width() const { return width_; }
    // The narrowest the note can be: cut after its first character, or whole when that is no
    // narrower.
    int Narrowest() { return ends_.empty() ? width_ : std::min(width_, WidthAt(0)); }

    // Shows the longest cut no wider than `width`, the shortest when none is.
    void CutTo(int width) {
        if (width_ <= width || ends_.empty())
            return;
        std::size_t low = 0, high = ends_.size();
        std::size_t chosen = 0;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (WidthAt(middle) <= width) {
                chosen = middle;
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (WidthAt(chosen) < width_)
            note_.ShowCut(CutText(full_, ends_[chosen]));
    }

private:
    int WidthAt(std::size_t index) {
        auto known = widths_.find(index);
        if (known == widths_.end()) {
            // A cut that cannot be measured is never chosen.
            const int width = note_.WidthShowing(CutText(full_, ends_[index]))
                                  .value_or(std::numeric_limits<int>::max());
            known = widths_.emplace(index, width).first;
        }
        return known->second;
    }

    TanVisualTextObjectNote& note_;
    std::u16string full_;
    int width_;
    std::vector<std::size_t> ends_;
    std::map<std::size_t, int> widths_;
};

using Corner = std::vector<std::unique_ptr<CutNote>>;

template <class Set> Corner CornerOf(Set& set) {
    Corner notes;
    for (int i = 0; i < set.GetCount(); ++i)
        notes.push_back(std::make_unique<CutNote>(set.NoteAt(i)));
    return notes;
}

// The width of a corner whose notes wider than `cap` are cut down to it, as far as they can be.
std::int64_t CornerWidth(const Corner& notes, std::int64_t cap) {
    std::int64_t widest = 0;
    for (const auto& note : notes)
        widest = std::max<std::int64_t>(
            widest,
            note->Width() <= cap ? note->Width() : std::max<std::int64_t>(note->Narrowest(), cap));
    return widest;
}

// Cuts the notes of one row so that its two corners take at most `room` together: the notes
// wider than the largest cap at which they do are cut to it.
void CutRow(const Corner& left, const Corner& right, std::int64_t room) {
    const auto total = [&](std::int64_t cap) {
        return CornerWidth(left, cap) + CornerWidth(right, cap);
    };
    std::int64_t whole = 0;
    for (const Corner* corner : {&left, &right})
        for (const auto& note : *corner)
            whole = std::max<std::int64_t>(whole, note->Width());
    if (total(whole) <= room || total(0) > room)
        return;
    std::int64_t fits = 0, fails = whole;
    while (fails - fits > 1) {
        const std::int64_t middle = fits + (fails - fits) / 2;
        (total(middle) <= room ? fits : fails) = middle;
    }
    for (const Corner* corner : {&left, &right})
        for (const auto& note : *corner)
            note->CutTo(static_cast<int>(fits));
}

template <class Set> void ShowWhole(Set& set) {
    for (int i = 0; i < set.GetCount(); ++i)
        set.NoteAt(i).ShowCut(std::nullopt);
}

} // namespace

void ShowWholeNotes(CuttableScreen& screen) {
    ShowWhole(screen.TopLeftSet());
    ShowWhole(screen.TopRightSet());
    ShowWhole(screen.BottomLeftSet());
    ShowWhole(screen.BottomRightSet());
}

void CutToFit(CuttableScreen& screen) {
    if (!screen.ColumnsFit())
        return;
    const std::int64_t room = screen.RoomOfARow();
    CutRow(CornerOf(screen.TopLeftSet()), CornerOf(screen.TopRightSet()), room);
    CutRow(CornerOf(screen.BottomLeftSet()), CornerOf(screen.BottomRightSet()), room);
    screen.ApplyFit();
}

std::vector<std::size_t> CutEnds(const std::u16string& full, std::size_t label) {
    const std::vector<std::size_t> boundaries = text::GraphemeBoundaries(full);
    const std::vector<bool> insideRightToLeft = text::InsideRightToLeftRuns(full);
    const auto begin = full.begin() + static_cast<std::ptrdiff_t>(std::min(label, full.size()));
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i + 1 < boundaries.size(); ++i) {
        const std::size_t end = boundaries[i];
        if (end <= label || (insideRightToLeft[end] && !IsBlank(full[end])))
            continue;
        // The cut keeps at least one character after the label.
        if (ends.empty() &&
            std::all_of(begin, full.begin() + static_cast<std::ptrdiff_t>(end), IsBlank))
            continue;
        ends.push_back(end);
    }
    return ends;
}

std::u16string CutText(const std::u16string& full, std::size_t end) {
    std::u16string kept = full.substr(0, end);
    while (!kept.empty() && IsBlank(kept.back()))
        kept.pop_back();
    // A left-to-right line shows a right-to-left run's end at its left: the ellipsis goes
    // there, before the run.
    const auto run = text::FinalRightToLeftRun(kept);
    kept.insert(run.value_or(kept.size()), 1, u'\u2026');
    return kept;
}

} // namespace vuveza::overlay
