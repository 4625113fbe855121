// What the text tests share on both targets: fonts on the deterministic test face, owned so a
// failing assertion leaks nothing, and a 24-bit canvas (a memory context holding a top-down DIB
// section) to draw on and read back, and whether the deterministic face is there.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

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

// A top-down 24-bit canvas, black as a new DIB section comes or filled with one colour.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        dib_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint8_t*>(bits);
        previous_ = SelectObject(dc_, dib_);
    }
    Canvas(int width, int height, COLORREF fill) : Canvas(width, height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, fill);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(dib_);
        DeleteDC(dc_);
    }

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return (width_ * 3 + 3) & ~3; }
    bool valid() const { return bits_ != nullptr; }
    const std::uint8_t* bits() const { return bits_; }

    // Real GDI may batch drawing; reading the bits waits for it.
    COLORREF At(int x, int y) const {
        GdiFlush();
        const std::uint8_t* p = bits_ + static_cast<std::size_t>(y) * stride() + x * 3;
        return RGB(p[2], p[1], p[0]);
    }
    void Set(int x, int y, COLORREF color) {
        std::uint8_t* p = bits_ + static_cast<std::size_t>(y) * stride() + x * 3;
        p[0] = GetBValue(color);
        p[1] = GetGValue(color);
        p[2] = GetRValue(color);
    }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                pixels.push_back(At(x, y));
        return pixels;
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

// True where the deterministic face is there (our Linux stand-in): "iiii" at 20 pixels is
// exactly 40 x 20. Real GDI has no such face and substitutes one with other metrics.
inline bool TestFaceAvailable() {
    static const bool available = [] {
        Font font = MakeFont(-20);
        HDC screen = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(screen, font.get());
        SIZE size{};
        const BOOL measured = GetTextExtentPoint32W(screen, AsWide(u"iiii"), 4, &size);
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
        return measured && size.cx == 40 && size.cy == 20;
    }();
    return available;
}

#define VUVEZA_REQUIRE_TEST_FACE()                                                                 \
    do {                                                                                           \
        if (!::vuveza::test::TestFaceAvailable())                                                  \
            GTEST_SKIP() << "pixel-exact case: needs the deterministic test face";                 \
    } while (false)

} // namespace vuveza::test
