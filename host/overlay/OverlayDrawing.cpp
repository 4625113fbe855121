/*
 * Draws the display notes over the picture with GDI: the pixels are copied into a DIB section, the
 * list draws on it through a memory device context, and the result is copied back into the view.
 */
#include "OverlayDrawing.h"

#include <cstring>

namespace vuveza::overlay {
namespace {

// Every GDI object made for one paint is released on every path out.
struct PaintContext {
    // Members are initialised in this order, and the memory context needs the screen's.
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP dib = nullptr;
    HGDIOBJ previous = nullptr;

    ~PaintContext() {
        // GDI does not delete a bitmap that is still selected into a context, so the previous
        // object goes back first.
        if (previous)
            SelectObject(memory, previous);
        if (dib)
            DeleteObject(reinterpret_cast<HGDIOBJ>(dib));
        if (memory)
            DeleteDC(memory);
        if (screen)
            ReleaseDC(nullptr, screen);
    }
};

} // namespace

bool DrawOverlay(const HostDisplayList& list, ViewImage& view, std::string* reason) {
    PaintContext paint;
    if (paint.memory == nullptr) {
        *reason = "no memory device context to draw the overlay on";
        return false;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = view.width;
    format.bmiHeader.biHeight = -view.height; // top-down, the row order of the view and of PNG
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    paint.dib = CreateDIBSection(paint.screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (paint.dib == nullptr || bits == nullptr) {
        *reason = "no " + std::to_string(view.width) + "x" + std::to_string(view.height) +
                  " DIB section to draw the overlay on";
        return false;
    }
    paint.previous = SelectObject(paint.memory, reinterpret_cast<HGDIOBJ>(paint.dib));
    // One copy suffices because both sides pad their rows to 4 bytes; pixels must hold exactly
    // stride times height bytes.
    std::memcpy(bits, view.pixels.data(), view.pixels.size());
    const RECT all{0, 0, view.width, view.height};
    const bool drawn = list.Draw(paint.memory, all);
    // Copied back even when a note failed, so the view may then hold part of the overlay.
    std::memcpy(view.pixels.data(), bits, view.pixels.size());
    if (!drawn)
        *reason = "a display note failed to draw";
    return drawn;
}

} // namespace vuveza::overlay
