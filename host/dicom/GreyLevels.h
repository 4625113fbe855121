// How a monochrome frame's stored samples become the grey levels of its picture, in double
// precision: a sample's stored value (its bits stored, from its high bit, with its sign), the
// modality's rescale (any slope: a PET's 5.9e-08 as a CT's 1), the window in the modality's
// units by the frame's VOI LUT function, and the polarity. Every step is per value, so a frame
// is drawn through a table of the grey level of each sample it can hold.
#pragma once

#include "host/seam/DicomInput.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vuveza::host {

enum class WindowFunction {
    Linear,      // DICOM's LINEAR, which takes values as whole numbers; below a width of 1 the
                 // exact form, which it approaches as values stop being whole
    LinearExact, // LINEAR_EXACT
    Sigmoid,     // SIGMOID
};

struct GreyLook {
    int bitsAllocated = 16, bitsStored = 16, highBit = 15;
    bool isSigned = false;
    double slope = 1, intercept = 0;
    WindowFunction function = WindowFunction::Linear;
    bool inverse = false; // black for the highest values: MONOCHROME1, or Presentation LUT
                          // Shape INVERSE, which wins over the photometric interpretation
    // Pixel Padding Value and Pixel Padding Range Limit: the stored values that are no part of
    // the image, which the automatic window leaves out.
    std::optional<std::int32_t> paddingLow, paddingHigh;

    // The stored value of a sample as read (bitsAllocated wide).
    std::int32_t StoredValue(std::uint32_t sample) const;
    double ModalityValue(std::uint32_t sample) const {
        return StoredValue(sample) * slope + intercept;
    }
    bool IsPadding(std::uint32_t sample) const;
};

// The window that spans the modality values of the samples a frame holds (each once), padding
// left out: for the linear function its values as whole numbers (from the lowest to one above
// the highest, which DICOM's LINEAR maps to black and white), where they span less than 1 and
// for the other functions their exact span. A frame of nothing but padding: over all of it.
std::optional<Window> WindowOverValues(const GreyLook& look,
                                       const std::vector<std::uint16_t>& samples);

// The grey level (0 black, 255 white) of each sample value 0 .. 2^bitsAllocated - 1 in the
// window; a window of no width shows the values below its centre black, the others white.
std::vector<std::uint8_t> GreyLevels(const GreyLook& look, const Window& window);

} // namespace vuveza::host
