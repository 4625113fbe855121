/*
 * Keeps one off-screen 24-bit bitmap that is reached both through a pixel pointer and through a
 * memory device context. Prepare hands out the pixels for the picture, and Draw then paints the
 * display notes over them.
 */
#include "host/job/ViewSurface.h"

namespace vuveza::host {

ViewSurface::~ViewSurface() {
    Release();
}

void ViewSurface::Release() {
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // one goes back first.
    if (previous_)
        SelectObject(memory_, previous_);
    if (dib_)
        DeleteObject(reinterpret_cast<HGDIOBJ>(dib_));
    if (memory_)
        DeleteDC(memory_);
    if (screen_)
        ReleaseDC(nullptr, screen_);
    screen_ = memory_ = nullptr;
    dib_ = nullptr;
    previous_ = nullptr;
    view_ = {};
}

ViewImage* ViewSurface::Prepare(int width, int height, std::string* reason) {
    // At an unchanged size the bitmap is reused, and the previous picture's pixels stay until
    // overwritten.
    if (dib_ != nullptr && view_.width == width && view_.height == height)
        return &view_;
    Release();
    screen_ = GetDC(nullptr);
    memory_ = screen_ ? CreateCompatibleDC(screen_) : nullptr;
    if (memory_ == nullptr) {
        *reason = "no memory device context to draw the overlay on";
        // Handles made so far stay in the members; the next Prepare or the destructor releases
        // them.
        return nullptr;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // top-down, the row order of the view and of PNG
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = CreateDIBSection(screen_, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib_ == nullptr || bits == nullptr) {
        *reason = "no " + std::to_string(width) + "x" + std::to_string(height) +
                  " DIB section to draw the overlay on";
        return nullptr;
    }
    previous_ = SelectObject(memory_, reinterpret_cast<HGDIOBJ>(dib_));
    // The pixels belong to the DIB section, so the view's pointer is valid only until Release.
    view_ = {width, height, DibStride(width), static_cast<std::uint8_t*>(bits)};
    return &view_;
}

bool ViewSurface::Draw(const HostDisplayList& list, std::string* reason) {
    const RECT all{0, 0, view_.width, view_.height};
    if (list.Draw(memory_, all))
        return true;
    *reason = "a display note failed to draw";
    return false;
}

} // namespace vuveza::host
