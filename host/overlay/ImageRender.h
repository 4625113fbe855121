// The picture under the overlay: one frame rendered by DCMTK with its window and scaled to fit
// the view, into the layout of a 24-bit top-down DIB (blue, green, red; rows padded to 4 bytes).
#pragma once

#include "DicomInput.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuveza::overlay {

struct ViewImage {
    int width = 0, height = 0;
    int stride = 0; // bytes per row, a multiple of 4
    std::vector<std::uint8_t> pixels;

    void Resize(int width, int height);
};

struct Window {
    double center = 0, width = 0;
};

struct WindowRequest {
    std::optional<double> center, width; // from the command line; each overrides the file's
};

// The scale at which an image of columns x rows fits into the view, aspect kept.
double FitScale(int viewWidth, int viewHeight, int columns, int rows);

// Renders frame (1-based) into view, letterboxed on black. *used is the window the picture was
// drawn with (nothing for colour images). False and a reason when DCMTK cannot render it.
bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request, ViewImage& view,
                 std::optional<Window>* used, std::string* reason);

// The window RenderImage would use, without scaling anything: the request, else the file's
// window, else the full range of the frame's values. Nothing for colour images or when the
// pixel data cannot be decoded.
std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request);

} // namespace vuveza::overlay
