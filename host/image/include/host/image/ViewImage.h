// The pixels the overlay is drawn on: rows of blue, green, red, padded to 4 bytes, the layout of
// a 24-bit top-down DIB, and how a picture is fitted into them. No DICOM here: the DICOM reading
// renders into a view, the job draws on it and the writers encode it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuveza::host {

// The largest view side: a 24-bit view stays well below what a 32-bit size can address.
inline constexpr int kLargestView = 16384;
// The most bytes a view's pixels take: the largest DIB section the Linux GDI stand-in makes, and
// one a 32-bit Windows process finds room for. 9458 x 9458 is the largest square view.
inline constexpr std::uint64_t kMostViewBytes = std::uint64_t(256) << 20;

// A view does not own its pixels: in the tool they are the DIB section the overlay is drawn on
// (ViewSurface), so the picture is scaled straight into it; elsewhere a ViewBuffer holds them.
struct ViewImage {
    int width = 0, height = 0;
    int stride = 0; // bytes per row, a multiple of 4
    std::uint8_t* pixels = nullptr;

    std::size_t Bytes() const { return static_cast<std::size_t>(stride) * height; }
};

inline int DibStride(int width) {
    return (width * 3 + 3) & ~3;
}

// Whether a view of that size can be drawn: sides from 1 to kLargestView, at most
// kMostViewBytes of pixels.
inline bool ViewFits(int width, int height) {
    return width >= 1 && height >= 1 && width <= kLargestView && height <= kLargestView &&
           std::uint64_t(DibStride(width)) * height <= kMostViewBytes;
}

// A view with pixels of its own, black to begin with.
class ViewBuffer {
public:
    ViewBuffer(int width, int height)
        : bytes_(static_cast<std::size_t>(DibStride(width)) * height), view_{width, height,
                                                                             DibStride(width),
                                                                             bytes_.data()} {}
    ViewBuffer(const ViewBuffer&) = delete;
    ViewBuffer& operator=(const ViewBuffer&) = delete;

    ViewImage& View() { return view_; }
    const ViewImage& View() const { return view_; }

private:
    std::vector<std::uint8_t> bytes_;
    ViewImage view_;
};

// The scale across at which an image of columns x rows fits into the view, its shape kept:
// aspect is the height of one pixel over its width, so the picture is columns x scale wide and
// rows x aspect x scale high.
inline double FitScale(int viewWidth, int viewHeight, int columns, int rows, double aspect = 1.0) {
    if (columns <= 0 || rows <= 0)
        return 1.0;
    return std::min(static_cast<double>(viewWidth) / columns,
                    static_cast<double>(viewHeight) / (rows * aspect));
}

} // namespace vuveza::host
