// The GDI stand-in's objects and the one handle table they live in. Internal to the platform
// library: the component sees only the opaque handles of gdi.h.
//
// A handle is not a pointer: it packs a tag, the object's kind, the slot's generation and the
// slot index. A deleted handle's generation no longer matches its slot, a foreign pointer has the
// wrong tag or kind, so neither is ever dereferenced. Every entry point takes Lock() first; the
// pointers Lookup hands out are good until the lock is released or the object is erased.
#pragma once

#include "platform/win32.h"

#include "gdi_text_font.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vuveza::gdi {

enum class Kind : std::uint8_t { None, Font, Dc, Region, Bitmap };

struct Object {
    virtual ~Object() = default;
};

struct FontObject final : Object {
    LOGFONTA logfont{};
    // Realised on first use from the caches; shared with every font of the same description.
    std::shared_ptr<TextFont> realised;
};

struct BitmapObject final : Object {
    int width = 0;
    int height = 0;
    int stride = 0;
    bool bottomUp = true;
    std::unique_ptr<std::uint8_t[]> bits;
    // A bitmap is selected into at most one memory context at a time, as in GDI.
    HDC selectedInto = nullptr;

    // The first byte of the pixel row that is y-th from the top.
    std::uint8_t* Row(int y) const {
        const int storedRow = bottomUp ? height - 1 - y : y;
        return bits.get() + static_cast<std::size_t>(storedRow) * static_cast<std::size_t>(stride);
    }
};

struct RegionObject final : Object {
    RECT rect{};
};

struct DcObject final : Object {
    bool memory = false;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr; // memory contexts only
    COLORREF textColor = 0x000000;
    COLORREF backgroundColor = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    bool clipped = false;
    RECT clip{};
};

std::unique_lock<std::mutex> Lock();

// Null when the table is full (GDI's per-process object limit).
HGDIOBJ Insert(Kind kind, std::unique_ptr<Object> object);
Kind KindOf(HGDIOBJ handle);
Object* LookupAny(HGDIOBJ handle, Kind kind);
template <typename T> T* Lookup(HGDIOBJ handle);
template <> inline FontObject* Lookup<FontObject>(HGDIOBJ handle) {
    return static_cast<FontObject*>(LookupAny(handle, Kind::Font));
}
template <> inline BitmapObject* Lookup<BitmapObject>(HGDIOBJ handle) {
    return static_cast<BitmapObject*>(LookupAny(handle, Kind::Bitmap));
}
template <> inline RegionObject* Lookup<RegionObject>(HGDIOBJ handle) {
    return static_cast<RegionObject*>(LookupAny(handle, Kind::Region));
}
template <> inline DcObject* Lookup<DcObject>(HGDIOBJ handle) {
    return static_cast<DcObject*>(LookupAny(handle, Kind::Dc));
}
bool IsStock(HGDIOBJ handle);
// Frees the slot; the handle and every copy of it turn invalid. Stock objects stay.
void Erase(HGDIOBJ handle);

// The objects a fresh context starts with: the default font and a 1 x 1 bitmap that a memory
// context holds until a DIB section is selected.
HGDIOBJ StockFont();
HGDIOBJ StockBitmap();

// The realised font of a context's selection; the stock font when that handle went stale.
TextFont* SelectedFont(DcObject& dc);

} // namespace vuveza::gdi
