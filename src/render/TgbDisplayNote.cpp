// Drawing a note: on a host's device context, clipped, or into a pixel buffer of the box's size.
// Every GDI object an operation creates or selects is deleted or selected out before it returns.
#include "render/TgbDisplayNote.h"

namespace ORN_image {

namespace {

// The clip a host had on its context, put back after drawing: selecting no clip afterwards
// would throw the host's own clip away.
class SavedClip {
public:
    explicit SavedClip(HDC dc) : dc_(dc), region_(CreateRectRgn(0, 0, 0, 0)) {
        had_ = region_ != nullptr && GetClipRgn(dc_, region_) == 1;
    }
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;
    ~SavedClip() {
        SelectClipRgn(dc_, had_ ? region_ : nullptr);
        if (region_ != nullptr)
            DeleteObject(region_);
    }

private:
    HDC dc_;
    HRGN region_;
    bool had_ = false;
};

} // namespace

bool TgbDisplayNote::DrawAt(HDC dc, int x, int y) {
    if (font_ == nullptr)
        return true;
    // A context that does not take the font (none, or not a context) draws nothing.
    const HGDIOBJ previousFont = SelectObject(dc, font_);
    if (previousFont == nullptr)
        return false;
    const COLORREF previousTextColor = SetTextColor(dc, textColor_);
    COLORREF previousBackground = 0;
    int previousMode;
    // Each copy of a halo would paint its background over the copies before it; a box is the
    // background of its copies, in the note's colour.
    const bool transparent =
        shape_ == NoteShape::Halo || (shape_ == NoteShape::Text && transparent_);
    if (transparent) {
        previousMode = SetBkMode(dc, TRANSPARENT);
    } else {
        previousBackground =
            SetBkColor(dc, shape_ == NoteShape::Box ? textColor_ : backgroundColor_);
        previousMode = SetBkMode(dc, OPAQUE);
    }
    auto drawText = [&](long long left, long long top, int width, int height) {
        RECT box{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                 static_cast<LONG>(top + height)};
        DrawTextW(dc, AsWide(text_.c_str()), static_cast<int>(text_.size()), &box, kNoteTextFormat);
    };
    if (shape_ == NoteShape::Halo) {
        for (int dy = 0; dy <= 2; ++dy)
            for (int dx = 0; dx <= 2; ++dx)
                if (dx != 1 || dy != 1)
                    drawText(static_cast<long long>(x) + dx, static_cast<long long>(y) + dy,
                             boxWidth_ - 2, boxHeight_ - 2);
    } else if (shape_ == NoteShape::Box) {
        // The text's background at the four corner offsets covers the box.
        for (int dy = 0; dy <= 2; dy += 2)
            for (int dx = 0; dx <= 2; dx += 2)
                drawText(static_cast<long long>(x) + dx, static_cast<long long>(y) + dy,
                         boxWidth_ - 2, boxHeight_ - 2);
    } else {
        drawText(x, y, boxWidth_, boxHeight_);
    }
    if (previousMode != 0)
        SetBkMode(dc, previousMode);
    if (!transparent)
        SetBkColor(dc, previousBackground);
    SetTextColor(dc, previousTextColor);
    SelectObject(dc, previousFont);
    return true;
}

bool TgbDisplayNote::DrawClipped(HDC dc, const RECT& clip, int) {
    if (!shown_ || text_.empty())
        return true;
    const SavedClip saved(dc);
    const HRGN region = CreateRectRgnIndirect(&clip);
    // Unclipped drawing could paint over the host's image, so no region means no drawing.
    if (region == nullptr)
        return false;
    const bool selected = SelectClipRgn(dc, region) != 0;
    DeleteObject(region);
    return selected && DrawAt(dc, boxX_, boxY_);
}

bool TgbDisplayNote::Draw(HDC dc, int reserved) {
    return DrawClipped(dc, bounds_, reserved);
}

bool TgbDisplayNote::RenderToBuffer(void* destination, int) {
    lastErrorText_.clear();
    if (!shown_ || text_.empty())
        return true;
    deviceContext_ = GetDC(nullptr);
    if (deviceContext_ == nullptr)
        return false;
    const HDC memory = CreateCompatibleDC(deviceContext_);
    if (memory == nullptr) {
        ReleaseDC(nullptr, deviceContext_);
        deviceContext_ = nullptr;
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = boxWidth_;
    info.bmiHeader.biHeight = boxHeight_; // positive: rows stored bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(deviceContext_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || bits == nullptr) {
        if (dib != nullptr)
            DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(nullptr, deviceContext_);
        deviceContext_ = nullptr;
        return false;
    }
    const HGDIOBJ previousBitmap = SelectObject(memory, dib);
    bool result = previousBitmap != nullptr && DrawAt(memory, 0, 0);
    GdiFlush();
    if (result) {
        const std::size_t bytes = StrideOf(boxWidth_) * static_cast<std::size_t>(boxHeight_);
        if (!vuveza::platform::CopyToCallerMemory(destination, bits, bytes)) {
            lastErrorText_ = "Access violation";
            result = false;
        }
    }
    if (previousBitmap != nullptr)
        SelectObject(memory, previousBitmap);
    DeleteDC(memory);
    DeleteObject(dib);
    ReleaseDC(nullptr, deviceContext_);
    deviceContext_ = nullptr;
    return result;
}

} // namespace ORN_image
