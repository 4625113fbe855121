// Device contexts: the screen (measuring only) and memory contexts drawing into a DIB section,
// with their selections and text attributes.
#include "gdi_objects.h"

using namespace vuveza::gdi;

namespace {

// Runs under the caller's Lock(), like the other helpers here except SetContextColor: the mutex is
// not recursive, so taking it again would hang. Gives null with ERROR_NOT_ENOUGH_MEMORY when the
// handle table is full.
HDC NewContext(bool memory) {
    auto dc = std::make_unique<DcObject>();
    dc->memory = memory;
    dc->font = StockFont();
    dc->bitmap = memory ? StockBitmap() : nullptr;
    HGDIOBJ handle = Insert(Kind::Dc, std::move(dc));
    if (handle == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HDC>(handle);
}

DcObject* Context(HDC dc) {
    DcObject* context = Lookup<DcObject>(dc);
    if (context == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return context;
}

// Clears the bitmap's back reference first, so it can be deleted or selected elsewhere. Erase
// frees the context, so `context` dangles once this returns.
void Destroy(HDC dc, DcObject& context) {
    if (BitmapObject* bitmap = Lookup<BitmapObject>(context.bitmap))
        bitmap->selectedInto = nullptr;
    Erase(dc);
}

// Sets one of the context's colours (its low 24 bits, as GDI keeps them) and gives the one it
// had, or CLR_INVALID for a handle that is no context.
COLORREF SetContextColor(HDC dc, COLORREF DcObject::*colour, COLORREF color) {
    const auto lock = Lock();
    DcObject* context = Context(dc);
    if (context == nullptr)
        return CLR_INVALID;
    const COLORREF previous = context->*colour;
    // With the top byte masked off, 0xFF123456 is kept as 0x123456, and no stored colour can be
    // mistaken for CLR_INVALID.
    context->*colour = color & 0x00FFFFFF;
    return previous;
}

} // namespace

// There are no windows; the screen context of no window is a fresh context each time.
HDC GetDC(HWND window) {
    if (window != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const auto lock = Lock();
    return NewContext(false);
}

// Takes screen contexts only: a memory context gives 0 and stays alive until DeleteDC, which
// accepts both kinds.
int ReleaseDC(HWND, HDC dc) {
    const auto lock = Lock();
    DcObject* context = Context(dc);
    if (context == nullptr || context->memory)
        return 0;
    Destroy(dc, *context);
    return 1;
}

// `dc` is only checked for being a live context; nothing is copied from it, and null is accepted.
HDC CreateCompatibleDC(HDC dc) {
    const auto lock = Lock();
    if (dc != nullptr && Context(dc) == nullptr)
        return nullptr;
    return NewContext(true);
}

BOOL DeleteDC(HDC dc) {
    const auto lock = Lock();
    DcObject* context = Context(dc);
    if (context == nullptr)
        return FALSE;
    Destroy(dc, *context);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    const auto lock = Lock();
    DcObject* context = Context(dc);
    if (context == nullptr)
        return nullptr;
    switch (KindOf(object)) {
    case Kind::Font: {
        // Only the handle is stored, which does not keep the font alive, so the previous handle
        // given back may already be stale.
        HGDIOBJ previous = context->font;
        context->font = object;
        return previous;
    }
    case Kind::Bitmap: {
        BitmapObject* bitmap = Lookup<BitmapObject>(object);
        // Only memory contexts hold bitmaps, and a bitmap sits in one context at a time.
        if (!context->memory || (object != StockBitmap() && bitmap->selectedInto != dc &&
                                 Lookup<DcObject>(bitmap->selectedInto) != nullptr))
            return nullptr;
        HGDIOBJ previous = context->bitmap;
        // The old bitmap is let go before the new one is claimed. When the same bitmap is selected
        // again both are one object, and the reverse order would leave it marked as free, so
        // DeleteObject could release bits still in use.
        if (BitmapObject* old = Lookup<BitmapObject>(previous))
            old->selectedInto = nullptr;
        // The stock bitmap is shared by many contexts at once, so it records no owner.
        if (object != StockBitmap())
            bitmap->selectedInto = dc;
        context->bitmap = object;
        return previous;
    }
    case Kind::Region: {
        // The rectangle is copied, so the region can be deleted straight after. The result is a
        // complexity code, not a previous handle: left 10 and right 10 give NULLREGION, yet the
        // context still counts as clipped.
        const RECT rect = Lookup<RegionObject>(object)->rect;
        context->clipped = true;
        context->clip = rect;
        const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
        return reinterpret_cast<HGDIOBJ>(
            static_cast<std::intptr_t>(empty ? NULLREGION : SIMPLEREGION));
    }
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return SetContextColor(dc, &DcObject::textColor, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return SetContextColor(dc, &DcObject::backgroundColor, color);
}

int SetBkMode(HDC dc, int mode) {
    const auto lock = Lock();
    DcObject* context = Context(dc);
    if (context == nullptr)
        return 0;
    // Rejecting other modes keeps 0 free to mean failure, here and in GetBkMode.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int previous = context->backgroundMode;
    context->backgroundMode = mode;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    const auto lock = Lock();
    const DcObject* context = Context(dc);
    return context == nullptr ? CLR_INVALID : context->textColor;
}

COLORREF GetBkColor(HDC dc) {
    const auto lock = Lock();
    const DcObject* context = Context(dc);
    return context == nullptr ? CLR_INVALID : context->backgroundColor;
}

int GetBkMode(HDC dc) {
    const auto lock = Lock();
    const DcObject* context = Context(dc);
    return context == nullptr ? 0 : context->backgroundMode;
}
