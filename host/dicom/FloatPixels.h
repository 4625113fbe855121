// Float Pixel Data (7FE0,0008) and Double Float Pixel Data (7FE0,0009), which parametric maps
// hold and DicomImage does not read: one frame becomes 16-bit stored values whose rescale slope
// and intercept give the floats back, so it goes on through DCMTK's windowing like any other
// monochrome frame. The 65,536 steps span the window the frame is shown with (the floats beyond
// it show as its ends, as they would anyway), else the frame's finite values; NaN shows as the
// lowest value and the infinities as the ends.
#pragma once

#include <memory>
#include <optional>
#include <string>

class DcmDataset;

namespace vuveza::host {

// Whether the data set's pixels are floats (and it has no integer Pixel Data).
bool HasFloatPixels(DcmDataset& dataset);

struct FloatWindow {
    double center = 0, width = 0;
};

// A copy of `dataset` (its top-level elements, the pixel data left out) with frame `frame`
// (from 1) as its one frame of 16-bit native pixel data; null and the reason when the frame is
// not there.
std::unique_ptr<DcmDataset> FloatFrameToNative(DcmDataset& dataset, long frame,
                                               const std::optional<FloatWindow>& window,
                                               std::string* reason);

} // namespace vuveza::host
