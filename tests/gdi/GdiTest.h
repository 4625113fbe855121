// Small owners for the GDI objects the stand-in's tests make, so a failing assertion leaks
// nothing that ASan would then report.
#pragma once

#include "platform/win32.h"
#include "vuveza/test/GdiCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace vuveza::test {

// The screen context with one font selected, for measuring.
class Screen {
public:
    explicit Screen(HFONT font) : dc_(GetDC(nullptr)) { previous_ = SelectObject(dc_, font); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    ~Screen() {
        SelectObject(dc_, previous_);
        ReleaseDC(nullptr, dc_);
    }
    HDC dc() const { return dc_; }

    SIZE Extent(const std::u16string& text) const {
        SIZE size{-1, -1};
        EXPECT_TRUE(
            GetTextExtentPoint32W(dc_, AsWide(text.c_str()), static_cast<int>(text.size()), &size));
        return size;
    }
    SIZE Block(const std::u16string& text) const {
        RECT rect;
        SetRectEmpty(&rect);
        DrawTextW(dc_, AsWide(text.c_str()), static_cast<int>(text.size()), &rect, DT_CALCRECT);
        return {rect.right, rect.bottom};
    }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

} // namespace vuveza::test
