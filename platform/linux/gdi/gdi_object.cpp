// What every GDI object handle supports: being described and being deleted.
#include "gdi_objects.h"

#include <algorithm>
#include <cstring>

using namespace vuveza::gdi;

int GetObjectA(HGDIOBJ object, int bufferSize, LPVOID buffer) {
    const auto lock = Lock();
    auto copyOut = [&](const void* source, int size) {
        if (buffer == nullptr)
            return size;
        if (bufferSize <= 0)
            return 0;
        const int copied = std::min(size, bufferSize);
        std::memcpy(buffer, source, static_cast<std::size_t>(copied));
        return copied;
    };
    if (const FontObject* font = Lookup<FontObject>(object))
        return copyOut(&font->logfont, static_cast<int>(sizeof(LOGFONTA)));
    if (const BitmapObject* bitmap = Lookup<BitmapObject>(object)) {
        BITMAP description{};
        description.bmWidth = bitmap->width;
        description.bmHeight = bitmap->height;
        description.bmWidthBytes = bitmap->stride;
        description.bmPlanes = 1;
        description.bmBitsPixel = object == StockBitmap() ? 1 : 24;
        description.bmBits = object == StockBitmap() ? nullptr : bitmap->bits.get();
        return copyOut(&description, static_cast<int>(sizeof(BITMAP)));
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    const auto lock = Lock();
    const Kind kind = KindOf(object);
    if (kind == Kind::None || kind == Kind::Dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (IsStock(object))
        return TRUE;
    if (kind == Kind::Bitmap) {
        // A bitmap still selected into a context stays, as in GDI: its bits are in use.
        const BitmapObject* bitmap = Lookup<BitmapObject>(object);
        if (Lookup<DcObject>(bitmap->selectedInto) != nullptr)
            return FALSE;
    }
    // A font may go while selected: the context finds the handle stale and uses the stock font.
    Erase(object);
    return TRUE;
}
