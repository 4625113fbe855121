// The info screen: four corner note sets on the corners of the display rectangle, one font for
// every note, and the fit test that hides all notes when the stacks crowd each other.
#pragma once

#include "gdi/GdiText.h"
#include "geometry/Coordinates.h"
#include "overlay/TanVisualTextObjectNoteSet.h"
#include "overlay/VisualInfoScreen.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ORN_image_impl {

template <class tA = std::allocator<void*>>
class TanVisualInfoScreenImpl final : public ORN_image::iVISUAL_INFO_SCREEN {
public:
    // spaceX and spaceY are percentages of the width and height that must stay free between
    // opposite stacks. Without a font the system's default font is made. Raises
    // runtime_error("TanVisualInfoScreenImpl<...> incorrect-initialization") unless
    // spaceX < width and spaceY < height. Every note of the four sets gets the shadow style.
    TanVisualInfoScreenImpl(int left, int top, int width, int height, int spacing, int spaceX,
                            int spaceY, bool visible, COLORREF color, const HFONT* font,
                            const char16_t* delimiter, ShadowStyle shadowStyle = ShadowStyle::Drop)
        : iVISUAL_INFO_SCREEN(&topLeft_, &topRight_, &bottomLeft_, &bottomRight_), spaceX_(spaceX),
          spaceY_(spaceY), fonts_(InitialFont(font)),
          topLeft_(left, top, spacing, visible, color, &font_, delimiter, 0, shadowStyle),
          topRight_(vuveza::geometry::WrappingAdd(left, width), top, spacing, visible, color,
                    &font_, delimiter, 0, shadowStyle),
          bottomLeft_(left, vuveza::geometry::WrappingAdd(top, height), spacing, visible, color,
                      &font_, delimiter, 0, shadowStyle),
          bottomRight_(vuveza::geometry::WrappingAdd(left, width),
                       vuveza::geometry::WrappingAdd(top, height), spacing, visible, color, &font_,
                       delimiter, 0, shadowStyle) {
        if (!(spaceX < width && spaceY < height))
            throw std::runtime_error("TanVisualInfoScreenImpl<...> incorrect-initialization");
    }
    TanVisualInfoScreenImpl(const TanVisualInfoScreenImpl&) = delete;
    TanVisualInfoScreenImpl& operator=(const TanVisualInfoScreenImpl&) = delete;

    // The font goes first; the sets follow in reverse order (bottom-right first) as members.
    ~TanVisualInfoScreenImpl() override { fonts_.DeleteAll(); }

    // Whether the stacks leave the configured free space in both columns and both rows.
    bool Fits() const {
        if (!ColumnsFit())
            return false;
        const std::int64_t room = RoomOfARow();
        return topLeft_.GetWidth() + std::int64_t{topRight_.GetWidth()} <= room &&
               bottomLeft_.GetWidth() + std::int64_t{bottomRight_.GetWidth()} <= room;
    }
    // Whether the top and bottom stacks of each column leave the free space between them.
    bool ColumnsFit() const {
        const std::int64_t height = I_VInfoScreenGetHeight();
        const std::int64_t rowGap = height * spaceY_ / 100;
        return !(height - topLeft_.GetHeight() - bottomLeft_.GetHeight() < rowGap ||
                 height - topRight_.GetHeight() - bottomRight_.GetHeight() < rowGap);
    }
    // The widths the left and right stacks of a row may take together.
    std::int64_t RoomOfARow() const {
        const std::int64_t width = I_VInfoScreenGetWidth();
        return width - width * spaceX_ / 100;
    }

    // Shows every note when the stacks fit and hides every note when they do not. The top-left
    // set alone stands for the shown state, so with no top-left notes nothing is ever hidden.
    bool ApplyFit() {
        const bool fits = Fits();
        const bool shown = topLeft_.IsVisible();
        if (fits != shown)
            SetAllSetsVisible(fits);
        return true;
    }

    // The four corners' layouts held for the life of the object (TanVisualTextObjectNoteSet.h):
    // what builds the notes one by one lays each corner out once, when it is done.
    class LayoutHold {
    public:
        explicit LayoutHold(TanVisualInfoScreenImpl& screen) : screen_(screen) {
            screen_.topLeft_.HoldLayout();
            screen_.topRight_.HoldLayout();
            screen_.bottomLeft_.HoldLayout();
            screen_.bottomRight_.HoldLayout();
        }
        ~LayoutHold() {
            screen_.topLeft_.ReleaseLayout();
            screen_.topRight_.ReleaseLayout();
            screen_.bottomLeft_.ReleaseLayout();
            screen_.bottomRight_.ReleaseLayout();
        }
        LayoutHold(const LayoutHold&) = delete;
        LayoutHold& operator=(const LayoutHold&) = delete;

    private:
        TanVisualInfoScreenImpl& screen_;
    };

    TanVisualTextObjectSetTLCImpl<tA>& TopLeftSet() { return topLeft_; }
    TanVisualTextObjectSetTRCImpl<tA>& TopRightSet() { return topRight_; }
    TanVisualTextObjectSetBLCImpl<tA>& BottomLeftSet() { return bottomLeft_; }
    TanVisualTextObjectSetBRCImpl<tA>& BottomRightSet() { return bottomRight_; }

protected:
    bool I_VInfoScreenIsVisible() const override {
        return topLeft_.IsVisible() || topRight_.IsVisible() || bottomLeft_.IsVisible() ||
               bottomRight_.IsVisible();
    }
    void I_VInfoScreenSetVisible(bool visible) override { SetAllSetsVisible(visible); }
    int I_VInfoScreenGetSpaceX() const override { return spaceX_; }
    int I_VInfoScreenGetSpaceY() const override { return spaceY_; }
    bool I_VInfoScreenSetSpaceX(int percent) override {
        spaceX_ = percent;
        return ApplyFit();
    }
    bool I_VInfoScreenSetSpaceY(int percent) override {
        spaceY_ = percent;
        return ApplyFit();
    }
    HFONT I_VInfoScreenGetFont() const override { return font_; }

    void I_VInfoScreenSetFont(const HFONT* font) override {
        if (font == nullptr || *font == nullptr)
            return;
        HFONT copy = vuveza::gdi::CopyFont(*font);
        if (copy == nullptr)
            throw std::runtime_error(
                "TanVisualInfoScreenImpl<tA>::I_VInfoScreenSetFont(...) error");
        HFONT previous = font_;
        font_ = copy;
        try {
            GiveFontToSets();
        } catch (...) {
            // Some notes still measure with the previous font: keep it until all have moved on.
            Retire(previous);
            throw;
        }
        DeleteObject(previous);
        DeleteRetiredFonts();
        ApplyFit();
    }

    int I_VInfoScreenGetWidth() const override {
        return vuveza::geometry::WrapToInt(static_cast<std::int64_t>(topRight_.GetX()) -
                                           topLeft_.GetX());
    }
    int I_VInfoScreenGetHeight() const override {
        return vuveza::geometry::WrapToInt(static_cast<std::int64_t>(bottomLeft_.GetY()) -
                                           topLeft_.GetY());
    }

    bool I_VInfoScreenSetRect(int left, int top, int width, int height) override {
        try {
            const int right = vuveza::geometry::WrappingAdd(left, width);
            const int bottom = vuveza::geometry::WrappingAdd(top, height);
            MoveCorner(topLeft_, left, top);
            MoveCorner(topRight_, right, top);
            MoveCorner(bottomLeft_, left, bottom);
            MoveCorner(bottomRight_, right, bottom);
            return ApplyFit();
        } catch (...) {
            return false;
        }
    }

    bool I_VInfoScreenSetAll(COLORREF color, int spacing, HFONT font,
                             const char16_t* delimiter) override {
        HFONT previous = nullptr;
        if (font != nullptr) {
            if (HFONT copy = vuveza::gdi::CopyFont(font)) {
                previous = font_;
                font_ = copy;
            }
        }
        if (font_ == nullptr)
            return false;
        bool all = false;
        try {
            all = topLeft_.SetAll(color, spacing, &font_, delimiter) &&
                  topRight_.SetAll(color, spacing, &font_, delimiter) &&
                  bottomLeft_.SetAll(color, spacing, &font_, delimiter) &&
                  bottomRight_.SetAll(color, spacing, &font_, delimiter);
        } catch (...) {
            all = false;
        }
        if (!all) {
            Retire(previous);
            return false;
        }
        if (previous != nullptr)
            DeleteObject(previous);
        DeleteRetiredFonts();
        return ApplyFit();
    }

    bool I_VInfoScreenAttach(ORN_image::iDISPLAY_LIST** holder) override {
        return topLeft_.Attach(holder) && topRight_.Attach(holder) && bottomLeft_.Attach(holder) &&
               bottomRight_.Attach(holder);
    }

private:
    static HFONT InitialFont(const HFONT* font) {
        if (font != nullptr && *font != nullptr)
            return vuveza::gdi::CopyFont(*font);
        LOGFONTA system{};
        system.lfWeight = FW_NORMAL;
        system.lfCharSet = DEFAULT_CHARSET;
        return CreateFontIndirectA(&system);
    }

    static void MoveCorner(ORN_image::iVISUAL_NOTE_SET& set, int x, int y) {
        set.MoveBy(vuveza::geometry::WrapToInt(static_cast<std::int64_t>(x) - set.GetX()),
                   vuveza::geometry::WrapToInt(static_cast<std::int64_t>(y) - set.GetY()));
    }

    void SetAllSetsVisible(bool visible) {
        topLeft_.SetVisible(visible);
        topRight_.SetVisible(visible);
        bottomLeft_.SetVisible(visible);
        bottomRight_.SetVisible(visible);
    }

    void GiveFontToSets() {
        topLeft_.SetFont(&font_);
        topRight_.SetFont(&font_);
        bottomLeft_.SetFont(&font_);
        bottomRight_.SetFont(&font_);
    }

    void Retire(HFONT font) { fonts_.Retire(font); }
    void DeleteRetiredFonts() { fonts_.DeleteRetired(); }

    // The current font and the earlier ones that notes may still hold after an interrupted
    // font change; a member of its own so a failing construction deletes them too.
    struct Fonts {
        explicit Fonts(HFONT font) : current(font) {}
        Fonts(const Fonts&) = delete;
        Fonts& operator=(const Fonts&) = delete;
        ~Fonts() { DeleteAll(); }
        void Retire(HFONT font) {
            if (font == nullptr)
                return;
            try {
                retired.push_back(font);
            } catch (...) {
                // Without room to remember it the font outlives us rather than dangle.
            }
        }
        void DeleteRetired() {
            for (HFONT font : retired)
                DeleteObject(font);
            retired.clear();
        }
        void DeleteAll() {
            if (current != nullptr)
                DeleteObject(current);
            current = nullptr;
            DeleteRetired();
        }
        HFONT current;
        std::vector<HFONT> retired;
    };

    int spaceX_;
    int spaceY_;
    Fonts fonts_;
    HFONT& font_ = fonts_.current;
    TanVisualTextObjectSetTLCImpl<tA> topLeft_;
    TanVisualTextObjectSetTRCImpl<tA> topRight_;
    TanVisualTextObjectSetBLCImpl<tA> bottomLeft_;
    TanVisualTextObjectSetBRCImpl<tA> bottomRight_;
};

} // namespace ORN_image_impl
