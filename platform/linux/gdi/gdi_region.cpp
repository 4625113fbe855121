// Rectangular regions and the one clip rectangle of a context.
#include "gdi_objects.h"

#include <algorithm>

using namespace vuveza::gdi;

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Built before the lock is taken, so only the handle insertion runs under it.
    auto region = std::make_unique<RegionObject>();
    // GDI keeps regions ordered, whichever way round the corners come.
    region->rect = {std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                    std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    const auto lock = Lock();
    HGDIOBJ handle = Insert(Kind::Region, std::move(region));
    if (handle == nullptr)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return static_cast<HRGN>(handle);
}

// Corners may come in any order: (10, 20, 3, 5) is stored as (3, 5, 10, 20).
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const RECT rect{left, top, right, bottom};
    return CreateRectRgnIndirect(&rect);
}

int GetClipRgn(HDC dc, HRGN region) {
    const auto lock = Lock();
    const DcObject* context = Lookup<DcObject>(dc);
    RegionObject* target = Lookup<RegionObject>(region);
    if (context == nullptr || target == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Zero means no clip is set, and the caller's region keeps its old rectangle.
    if (!context->clipped)
        return 0;
    target->rect = context->clip;
    return 1;
}

int SelectClipRgn(HDC dc, HRGN region) {
    const auto lock = Lock();
    DcObject* context = Lookup<DcObject>(dc);
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    // Null lifts the clip, so it must be told apart before the lookup, which treats a null result
    // as a bad handle.
    if (region == nullptr) {
        context->clipped = false;
        return SIMPLEREGION;
    }
    const RegionObject* source = Lookup<RegionObject>(region);
    if (source == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return RGN_ERROR;
    }
    // Set for an empty rectangle too: DrawTextW then inks nothing, whereas a null region leaves
    // drawing unclipped. The rectangle is copied, so later changes to the region do not move the
    // clip.
    context->clipped = true;
    context->clip = source->rect;
    const RECT& r = source->rect;
    // Judges the region alone, not its overlap with the bitmap; left 5 and right 5 give
    // NULLREGION.
    return r.right <= r.left || r.bottom <= r.top ? NULLREGION : SIMPLEREGION;
}

BOOL SetRectEmpty(LPRECT rect) {
    if (rect == nullptr)
        return FALSE;
    *rect = RECT{0, 0, 0, 0};
    return TRUE;
}
