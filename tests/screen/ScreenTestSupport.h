// Shared by the info screen tests: fonts of the deterministic test face, a screen decorator
// that records every font the fitting sets, and skips for what a platform lacks.
#pragma once

#include "gdi/GdiText.h"
#include "overlay/TanVisualInfoScreenImpl.h"
#include "vuveza/test/FaultWalk.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vuveza::test {

using Screen = ORN_image_impl::TanVisualInfoScreenImpl<>;
using vuveza::gdi::OwnedFont;

// At height -h or +h each UTF-16 unit advances (h + 1) / 2 and the cell is h high.
inline constexpr const char* kTestFace = "VUVEZA Test Box";

inline OwnedFont FaceFont(const char* face, LONG height) {
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return OwnedFont(CreateFontIndirectA(&description));
}

inline OwnedFont TestFont(LONG height) {
    return FaceFont(kTestFace, height);
}

inline LONG HeightOf(HFONT font) {
    LOGFONTA description{};
    return vuveza::gdi::ReadFont(font, description) ? description.lfHeight : 0x7fffffff;
}

// Whether the test face measures as documented (the Linux platform has it, Windows does not).
inline bool TestFacePresent() {
    static const bool present = [] {
        OwnedFont font = TestFont(-10);
        SIZE size{};
        return vuveza::gdi::MeasureLine(font.Get(), u"abc", 3, size) && size.cx == 15 &&
               size.cy == 10;
    }();
    return present;
}

#define VUVEZA_NEED_TEST_FACE()                                                                    \
    if (!::vuveza::test::TestFacePresent())                                                        \
    GTEST_SKIP() << "needs the deterministic test face"

inline std::u16string Repeat(char16_t unit, int count) {
    return std::u16string(static_cast<std::size_t>(count), unit);
}

// Forwards to a real info screen and records the height of every font it is given.
class RecordingScreen final : public ORN_image::iVISUAL_INFO_SCREEN {
public:
    explicit RecordingScreen(ORN_image::iVISUAL_INFO_SCREEN& inner)
        : iVISUAL_INFO_SCREEN(inner.TopLeft, inner.TopRight, inner.BottomLeft, inner.BottomRight),
          inner_(inner) {}
    std::vector<LONG> heights;

protected:
    bool I_VInfoScreenIsVisible() const override { return inner_.IsVisible(); }
    void I_VInfoScreenSetVisible(bool visible) override { inner_.SetVisible(visible); }
    int I_VInfoScreenGetSpaceX() const override { return inner_.GetSpaceX(); }
    int I_VInfoScreenGetSpaceY() const override { return inner_.GetSpaceY(); }
    bool I_VInfoScreenSetSpaceX(int percent) override { return inner_.SetSpaceX(percent); }
    bool I_VInfoScreenSetSpaceY(int percent) override { return inner_.SetSpaceY(percent); }
    HFONT I_VInfoScreenGetFont() const override { return inner_.GetFont(); }
    void I_VInfoScreenSetFont(const HFONT* font) override {
        heights.push_back(HeightOf(*font));
        inner_.SetFont(font);
    }
    int I_VInfoScreenGetWidth() const override { return inner_.GetWidth(); }
    int I_VInfoScreenGetHeight() const override { return inner_.GetHeight(); }
    bool I_VInfoScreenSetRect(int left, int top, int width, int height) override {
        return inner_.SetRect(left, top, width, height);
    }
    bool I_VInfoScreenSetAll(COLORREF color, int spacing, HFONT font,
                             const char16_t* delimiter) override {
        return inner_.SetAll(color, spacing, font, delimiter);
    }
    bool I_VInfoScreenAttach(ORN_image::iDISPLAY_LIST** holder) override {
        return inner_.Attach(holder);
    }

private:
    ORN_image::iVISUAL_INFO_SCREEN& inner_;
};

} // namespace vuveza::test
