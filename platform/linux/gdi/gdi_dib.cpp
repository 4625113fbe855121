// 24-bit DIB sections: the only bitmaps the stand-in draws into.
#include "gdi_objects.h"

#include <new>

using namespace vuveza::gdi;

namespace {
// Far beyond any note, well below what would exhaust memory: 256 MiB of pixels.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t{256} << 20;
} // namespace

// Checks the whole header before taking the lock or allocating. The pixels belong to the bitmap
// object; the caller only gets a pointer into them.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
    // Cleared first, so every failure below leaves the caller with null.
    if (bits != nullptr)
        *bits = nullptr;
    if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const std::int64_t width = header.biWidth;
    // Widened before negating, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const std::int64_t height =
        header.biHeight < 0 ? -std::int64_t{header.biHeight} : header.biHeight;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
        header.biBitCount != 24 || header.biCompression != BI_RGB || width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16. Even the
    // largest 32-bit width and height keep the product within 64 bits.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t size = stride * static_cast<std::uint64_t>(height);
    if (size > kMaxDibBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }

    const auto lock = Lock();
    if (dc != nullptr && Lookup<DcObject>(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto bitmap = std::make_unique<BitmapObject>();
    // The size limit above makes these narrowing casts lossless, since a row takes at least 4
    // bytes.
    bitmap->width = static_cast<int>(width);
    bitmap->height = static_cast<int>(height);
    bitmap->stride = static_cast<int>(stride);
    bitmap->bottomUp = header.biHeight > 0;
    // The trailing parentheses zero the pixels, so a new bitmap is black; nothrow turns a failed
    // allocation into the null checked next.
    bitmap->bits.reset(new (std::nothrow) std::uint8_t[size]());
    if (bitmap->bits == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move, which leaves `bitmap` empty.
    void* pixels = bitmap->bits.get();
    HGDIOBJ handle = Insert(Kind::Bitmap, std::move(bitmap));
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits != nullptr)
        *bits = pixels;
    return static_cast<HBITMAP>(handle);
}

BOOL GdiFlush() {
    return TRUE;
}
