// The picture under the overlay: one frame rendered by DCMTK with its window and scaled to fit
// the view, into the layout of a 24-bit top-down DIB (blue, green, red; rows padded to 4 bytes).
#pragma once

#include "DicomInput.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuveza::overlay {

// Rows of blue, green, red pixels, padded to 4 bytes. A view does not own its pixels: in the
// tool they are the DIB section the overlay is drawn on (ViewSurface), so the picture is scaled
// straight into it; elsewhere a ViewBuffer holds them.
struct ViewImage {
    int width = 0, height = 0;
    int stride = 0; // bytes per row, a multiple of 4
    std::uint8_t* pixels = nullptr;

    std::size_t Bytes() const { return static_cast<std::size_t>(stride) * height; }
};

inline int DibStride(int width) {
    return (width * 3 + 3) & ~3;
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

struct Window {
    double center = 0, width = 0;
};

struct WindowRequest {
    std::optional<double> center, width; // from the command line; each overrides the file's
};

// The scale across at which an image of columns x rows fits into the view, its shape kept:
// aspect is the height of one pixel over its width (DicomInput::pixelAspect), so the picture
// is columns x scale wide and rows x aspect x scale high.
inline double FitScale(int viewWidth, int viewHeight, int columns, int rows, double aspect = 1.0) {
    if (columns <= 0 || rows <= 0)
        return 1.0;
    return std::min(static_cast<double>(viewWidth) / columns,
                    static_cast<double>(viewHeight) / (rows * aspect));
}

// Renders frame (1-based) into view, letterboxed on black (every pixel of the view is written).
// *used is the window the picture was drawn with (nothing for colour images). False and a reason
// when DCMTK cannot render it.
bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request, ViewImage& view,
                 std::optional<Window>* used, std::string* reason);

// Why a file without pixel data has no image: its transfer syntax names where the pixels are
// when nothing here decodes them ("has its pixel data as JPIP referenced: no decoder").
std::string MissingImageReason(const DicomInput& input);

// Whether ChooseWindow decodes the frame: the file gives no window of its own.
bool WindowComesFromPixels(const DicomInput& input);

// The window RenderImage would use, without scaling anything: the request, else the file's
// window, else the full range of the frame's values. Nothing for colour images or when the
// pixel data cannot be decoded.
std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request);

} // namespace vuveza::overlay
