// The picture under the overlay: one frame rendered by DCMTK with its window and scaled to fit
// the view, into the layout of a 24-bit top-down DIB (blue, green, red; rows padded to 4 bytes).
#pragma once

#include "DicomInput.h"
#include "ViewImage.h"

#include <optional>
#include <string>

namespace vuveza::overlay {

struct Window {
    double center = 0, width = 0;
};

struct WindowRequest {
    std::optional<double> center, width; // from the command line; each overrides the file's
};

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
