// The corner note sets: the notes of one corner, stacked one per line from a corner point with
// a fixed gap, downward from a top corner and upward to a bottom corner. One class serves the
// four corners; its corner chooses the class of its notes and the direction of the stack.
#pragma once

#include "geometry/Coordinates.h"
#include "overlay/TanVisualTextObjectNote.h"
#include "overlay/VisualNoteSet.h"
#include "vuveza/Corner.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

namespace vuveza::overlay {

using config::Corner;

// The note class each corner creates: it anchors its text by that corner.
template <Corner tCorner> struct CornerNote;
template <> struct CornerNote<Corner::TopLeft> {
    using type = ORN_image_impl::TanVisualTextObjectNoteTLC;
};
template <> struct CornerNote<Corner::TopRight> {
    using type = ORN_image_impl::TanVisualTextObjectNoteTRC;
};
template <> struct CornerNote<Corner::BottomLeft> {
    using type = ORN_image_impl::TanVisualTextObjectNoteBLC;
};
template <> struct CornerNote<Corner::BottomRight> {
    using type = ORN_image_impl::TanVisualTextObjectNoteBRC;
};

// How the notes of a corner stack from its corner point: a top corner's downward in list order,
// a bottom corner's upward from the last note, so the first note is always the top line.
enum class Stacking { Down, Up };
constexpr Stacking StackingOf(Corner corner) {
    return corner == Corner::TopLeft || corner == Corner::TopRight ? Stacking::Down : Stacking::Up;
}

} // namespace vuveza::overlay

namespace ORN_image_impl {

using vuveza::config::Corner;

// tA is the allocator family of the note container (rebound to what the container holds).
// Indices outside the documented ranges are handled safely: AddNote appends, RemoveNote does
// nothing, Front and Back on an empty set raise std::out_of_range("deque") like At.
template <Corner tCorner, class tA>
class TanVisualTextObjectNoteSetBasis final : public ORN_image::iVISUAL_NOTE_SET {
public:
    using Note = typename vuveza::overlay::CornerNote<tCorner>::type;
    static constexpr vuveza::overlay::Stacking kStacking = vuveza::overlay::StackingOf(tCorner);

    TanVisualTextObjectNoteSetBasis(int x, int y, int spacing, bool visible, COLORREF color,
                                    const HFONT* font, const char16_t* delimiter, int count,
                                    ShadowStyle shadowStyle = ShadowStyle::Drop)
        : x_(x), y_(y), spacing_(spacing), delimiter_(delimiter != nullptr ? delimiter : u""),
          font_(font != nullptr ? *font : nullptr), visible_(visible), color_(color),
          shadowStyle_(shadowStyle) {
        for (int i = 0; i < count; ++i)
            notes_.push_back(NewNote());
        Relayout();
    }
    TanVisualTextObjectNoteSetBasis(const TanVisualTextObjectNoteSetBasis&) = delete;
    TanVisualTextObjectNoteSetBasis& operator=(const TanVisualTextObjectNoteSetBasis&) = delete;
    ~TanVisualTextObjectNoteSetBasis() override = default;

    // Puts every note where the corner wants it; called back by the notes after every change
    // of their size. Hidden and empty notes keep their line; a note that takes no line
    // (TakesLine) stands where the next one does, without a gap.
    void Relayout() {
        if (held_ > 0)
            return;
        if constexpr (kStacking == vuveza::overlay::Stacking::Down)
            StackDown();
        else
            StackUp();
    }

    // While the layout is held the notes' calls back to Relayout wait, and its last release lays
    // the corner out once: a corner of n notes built or changed one note at a time then costs
    // n moves, not n squared.
    void HoldLayout() { ++held_; }
    void ReleaseLayout() {
        if (--held_ == 0)
            Relayout();
    }

    // For tests and owners that need the concrete note.
    Note& NoteAt(int index) { return *notes_.at(CheckedIndex(index)); }
    int Spacing() const { return spacing_; }

protected:
    int I_VNoteSetGetX() const override { return x_; }
    void I_VNoteSetSetX(int x) override {
        x_ = x;
        Relayout();
    }
    int I_VNoteSetGetY() const override { return y_; }
    void I_VNoteSetSetY(int y) override {
        y_ = y;
        Relayout();
    }
    void I_VNoteSetMoveX(int dx) override {
        x_ = vuveza::geometry::WrappingAdd(x_, dx);
        Relayout();
    }
    void I_VNoteSetMoveY(int dy) override {
        y_ = vuveza::geometry::WrappingAdd(y_, dy);
        Relayout();
    }
    void I_VNoteSetMoveBy(int dx, int dy) override {
        x_ = vuveza::geometry::WrappingAdd(x_, dx);
        y_ = vuveza::geometry::WrappingAdd(y_, dy);
        Relayout();
    }
    int I_VNoteSetGetWidth() const override {
        int widest = 0;
        for (const auto& note : notes_)
            widest = std::max(widest, note->GetWidth());
        return widest;
    }
    int I_VNoteSetGetHeight() const override {
        const auto lines = std::count_if(notes_.begin(), notes_.end(),
                                         [](const auto& note) { return note->TakesLine(); });
        if (lines == 0)
            return 0;
        std::int64_t height = static_cast<std::int64_t>(spacing_) * (std::int64_t(lines) - 1);
        for (const auto& note : notes_)
            height += note->GetHeight();
        return vuveza::geometry::SaturateToInt(height);
    }
    bool I_VNoteSetIsVisible() const override {
        return std::any_of(notes_.begin(), notes_.end(),
                           [](const auto& note) { return note->IsVisible(); });
    }
    void I_VNoteSetSetVisible(bool visible) override {
        visible_ = visible;
        ChangeEach([&](Note& note) { note.SetVisible(visible); });
    }
    void I_VNoteSetSetColor(COLORREF color) override {
        color_ = color;
        ChangeEach([&](Note& note) { note.SetColor(color); });
    }
    void I_VNoteSetSetFont(const HFONT* font) override {
        font_ = font != nullptr ? *font : nullptr;
        ChangeEach([&](Note& note) { note.SetFont(&font_); });
    }
    void I_VNoteSetSetDelimiter(const char16_t* delimiter) override {
        delimiter_ = delimiter != nullptr ? delimiter : u"";
        ChangeEach([&](Note& note) { note.SetDelimiter(delimiter_.c_str()); });
    }
    bool I_VNoteSetSetAll(COLORREF color, int spacing, const HFONT* font,
                          const char16_t* delimiter) override {
        color_ = color;
        font_ = font != nullptr ? *font : nullptr;
        delimiter_ = delimiter != nullptr ? delimiter : u"";
        spacing_ = spacing;
        ChangeEach([&](Note& note) {
            note.SetColor(color_);
            note.SetFont(&font_);
            note.SetDelimiter(delimiter_.c_str());
        });
        return true;
    }
    bool I_VNoteSetAttach(ORN_image::iDISPLAY_LIST** holder) override {
        if (holder == holder_)
            return true;
        holder_ = holder;
        bool all = true;
        for (auto& note : notes_)
            all = note->Attach(holder) && all;
        return all;
    }
    bool I_VNoteSetIsEmpty() const override { return notes_.empty(); }
    int I_VNoteSetGetCount() const override { return static_cast<int>(notes_.size()); }
    ORN_image::iVISUAL_NOTE& I_VNoteSetAt(int index) override {
        return *notes_.at(CheckedIndex(index));
    }
    const ORN_image::iVISUAL_NOTE& I_VNoteSetAt(int index) const override {
        return *notes_.at(CheckedIndex(index));
    }
    ORN_image::iVISUAL_NOTE& I_VNoteSetFront() override { return I_VNoteSetAt(0); }
    const ORN_image::iVISUAL_NOTE& I_VNoteSetFront() const override { return I_VNoteSetAt(0); }
    ORN_image::iVISUAL_NOTE& I_VNoteSetBack() override {
        return I_VNoteSetAt(I_VNoteSetGetCount() - 1);
    }
    const ORN_image::iVISUAL_NOTE& I_VNoteSetBack() const override {
        return I_VNoteSetAt(I_VNoteSetGetCount() - 1);
    }
    ORN_image::iVISUAL_NOTE& I_VNoteSetAddNote(int index) override {
        auto note = NewNote();
        Note& added = *note;
        if (index < 0 || index >= I_VNoteSetGetCount())
            notes_.push_back(std::move(note));
        else
            notes_.insert(notes_.begin() + index, std::move(note));
        Relayout();
        if (holder_ != nullptr)
            added.Attach(holder_);
        return added;
    }
    void I_VNoteSetRemoveNote(int index) override {
        if (notes_.empty())
            return;
        if (index == -1)
            notes_.pop_back();
        else if (index >= 0 && index < I_VNoteSetGetCount())
            notes_.erase(notes_.begin() + index);
        else
            return;
        Relayout();
    }
    void I_VNoteSetResize(int count) override {
        if (count < 1) {
            notes_.clear();
            return;
        }
        while (I_VNoteSetGetCount() > count)
            notes_.pop_back();
        while (I_VNoteSetGetCount() < count)
            notes_.push_back(NewNote());
        Relayout();
        if (holder_ != nullptr)
            for (auto& note : notes_)
                note->Attach(holder_);
    }
    void I_VNoteSetClear() override { notes_.clear(); }

private:
    // Changes every note with the layout held, released also when a change throws.
    template <class tChange> void ChangeEach(tChange change) {
        struct Held {
            TanVisualTextObjectNoteSetBasis& set;
            ~Held() { set.ReleaseLayout(); }
        } held{*this};
        HoldLayout();
        for (auto& note : notes_)
            change(*note);
    }

    void StackDown() {
        std::int64_t offset = 0;
        for (auto& note : notes_) {
            note->MoveTo(x_, vuveza::geometry::WrappingAdd(y_, offset));
            if (note->TakesLine())
                offset += static_cast<std::int64_t>(note->GetHeight()) + spacing_;
        }
    }
    void StackUp() {
        std::int64_t offset = 0;
        for (auto it = notes_.rbegin(); it != notes_.rend(); ++it) {
            (*it)->MoveTo(x_, vuveza::geometry::WrappingAdd(y_, -offset));
            if ((*it)->TakesLine())
                offset += static_cast<std::int64_t>((*it)->GetHeight()) + spacing_;
        }
    }

    using NotePtr = std::unique_ptr<Note>;
    using Container =
        std::deque<NotePtr, typename std::allocator_traits<tA>::template rebind_alloc<NotePtr>>;

    NotePtr NewNote() {
        return std::make_unique<Note>(this, &TanVisualTextObjectNoteSetBasis::Relayout, color_,
                                      &font_, visible_, nullptr, delimiter_.c_str(), shadowStyle_);
    }
    typename Container::size_type CheckedIndex(int index) const {
        if (index < 0 || index >= I_VNoteSetGetCount())
            throw std::out_of_range("deque");
        return static_cast<typename Container::size_type>(index);
    }

    Container notes_;
    int x_;
    int y_;
    int spacing_;
    std::u16string delimiter_;
    ORN_image::iDISPLAY_LIST** holder_ = nullptr;
    HFONT font_;
    bool visible_;
    COLORREF color_;
    ShadowStyle shadowStyle_;
    int held_ = 0; // HoldLayout calls not released yet
};

// The four corner sets by the names the info screen gives them.
template <class tA>
using TanVisualTextObjectSetTLCImpl = TanVisualTextObjectNoteSetBasis<Corner::TopLeft, tA>;
template <class tA>
using TanVisualTextObjectSetTRCImpl = TanVisualTextObjectNoteSetBasis<Corner::TopRight, tA>;
template <class tA>
using TanVisualTextObjectSetBLCImpl = TanVisualTextObjectNoteSetBasis<Corner::BottomLeft, tA>;
template <class tA>
using TanVisualTextObjectSetBRCImpl = TanVisualTextObjectNoteSetBasis<Corner::BottomRight, tA>;

} // namespace ORN_image_impl
