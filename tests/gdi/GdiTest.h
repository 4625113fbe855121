// Small owners for the GDI objects the stand-in's tests make, so a failing assertion leaks
// nothing that ASan would then report.
#pragma once

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace vuveza::test {

inline constexpr char kTestFace[] = "VUVEZA Test Box";

struct ObjectDeleter {
    void operator()(void* object) const { DeleteObject(object); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, ObjectDeleter>;

inline Font MakeFont(int height, const char* face = kTestFace, int weight = FW_NORMAL,
                     bool italic = false) {
    return Font(CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                            face));
}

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

// A memory context holding a top-down 24-bit DIB section filled with one colour.
class Surface {
public:
    Surface(int width, int height, COLORREF fill) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint8_t*>(bits);
        previous_ = SelectObject(dc_, dib_);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, fill);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface() {
        SelectObject(dc_, previous_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return (width_ * 3 + 3) & ~3; }
    const std::uint8_t* bits() const { return bits_; }
    COLORREF At(int x, int y) const {
        const std::uint8_t* p = bits_ + static_cast<std::size_t>(y) * stride() + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    void Set(int x, int y, COLORREF color) {
        std::uint8_t* p = bits_ + static_cast<std::size_t>(y) * stride() + x * 3;
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
    }
    // Draws with the given font and attributes into rect; returns DrawTextW's result.
    int Draw(HFONT font, const std::u16string& text, RECT rect, UINT format, COLORREF color,
             int mode, COLORREF background = 0) {
        HGDIOBJ previous = SelectObject(dc_, font);
        SetTextColor(dc_, color);
        SetBkColor(dc_, background);
        SetBkMode(dc_, mode);
        const int height =
            DrawTextW(dc_, AsWide(text.c_str()), static_cast<int>(text.size()), &rect, format);
        SelectObject(dc_, previous);
        return height;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint8_t* bits_ = nullptr;
};

// Writes the surface as an RGB PNG into the build tree's png folder, for looking at.
void WritePng(const Surface& surface, const std::string& name);

} // namespace vuveza::test
