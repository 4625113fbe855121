// What the note tests share: fonts on the deterministic test face, notes owned by the test, and
// a 24-bit canvas (a memory context holding a DIB section) to draw on and read back.
#pragma once

#include "render/TgbNoteFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vuveza::test {

inline constexpr char kTestFace[] = "VUVEZA Test Box";

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

inline Font MakeFont(int height, const char* face = kTestFace, int weight = FW_NORMAL) {
    return Font(CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face));
}

using Note = std::unique_ptr<ORN_image::iNOTE>;

inline Note MakeNote(HFONT font, const std::u16string& text, int x, int y) {
    return Note(ORN_image::TgbNoteFactory().Create(font, AsWide(text.c_str()), x, y));
}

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

// A top-down 24-bit canvas filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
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

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint8_t* bits_ = nullptr;
};

} // namespace vuveza::test
