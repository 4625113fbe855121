/*
 * Turns one frame of float or double samples into 16-bit ones. A lookup finds the element and its
 * sample size; the frame's bytes are then read from it, a low and a high end are chosen, and each
 * value is mapped linearly onto 0 to 65535. The step and low end of that mapping become the
 * rescale of the returned copy. What can fail is checked before the copy is made, so a null result
 * comes with its reason.
 */
#include "FloatPixels.h"

#include "FrameCopy.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vuveza::host {
namespace {

constexpr double kTop = 65535;

// Takes the 4-byte element first where both are present. The data set keeps ownership of the
// result, and `bytes` is set only when an element is found.
DcmElement* FloatElement(DcmDataset& dataset, int* bytes) {
    DcmElement* element = nullptr;
    if (dataset.findAndGetElement(DCM_FloatPixelData, element).good() && element != nullptr) {
        *bytes = 4;
        return element;
    }
    if (dataset.findAndGetElement(DCM_DoubleFloatPixelData, element).good() && element != nullptr) {
        *bytes = 8;
        return element;
    }
    return nullptr;
}

} // namespace

bool HasFloatPixels(DcmDataset& dataset) {
    int bytes = 0;
    return !dataset.tagExistsWithValue(DCM_PixelData) && FloatElement(dataset, &bytes) != nullptr;
}

std::unique_ptr<DcmDataset> FloatFrameToNative(DcmDataset& dataset, long frame,
                                               const std::optional<FloatWindow>& window,
                                               std::string* reason) {
    int bytes = 0;
    DcmElement* element = FloatElement(dataset, &bytes);
    Uint16 rows = 0, columns = 0, samples = 1;
    dataset.findAndGetUint16(DCM_Rows, rows);
    dataset.findAndGetUint16(DCM_Columns, columns);
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samples);
    if (element == nullptr || rows == 0 || columns == 0) {
        *reason = "has float pixel data without rows and columns";
        return nullptr;
    }
    if (samples != 1) {
        *reason = "has float pixel data of " + std::to_string(samples) +
                  " samples a pixel, where it holds one";
        return nullptr;
    }
    const std::size_t count = std::size_t(rows) * columns;
    const std::uint64_t frameBytes = std::uint64_t(count) * bytes;
    // `frame` must be at least 1. With 512 x 512 floats a frame is 1,048,576 bytes, so frame 3
    // starts at 2,097,152.
    const std::uint64_t offset = std::uint64_t(frame - 1) * frameBytes;
    if (offset + frameBytes > element->getLengthField()) {
        *reason = "has float pixel data of " + std::to_string(element->getLengthField()) +
                  " bytes, without frame " + std::to_string(frame);
        return nullptr;
    }
    std::vector<std::uint8_t> raw(frameBytes);
    // Only this frame's bytes are asked for. The 32-bit casts lose nothing, because the check
    // above keeps the frame's end within the element's 32-bit length.
    if (element
            ->getPartialValue(raw.data(), static_cast<Uint32>(offset),
                              static_cast<Uint32>(frameBytes), nullptr, EBO_LittleEndian)
            .bad()) {
        *reason = "has float pixel data that cannot be read";
        return nullptr;
    }
    std::vector<double> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes == 4) {
            float value;
            std::memcpy(&value, raw.data() + 4 * i, 4);
            values[i] = value;
        } else {
            std::memcpy(&values[i], raw.data() + 8 * i, 8);
        }
    }

    double low = 0, high = 1;
    if (window) {
        low = window->center - window->width / 2;
        high = window->center + window->width / 2;
    } else {
        // The ends start inverted, so if no finite value is met low stays above high and the range
        // falls back to 0 to 1.
        low = std::numeric_limits<double>::infinity(), high = -low;
        for (const double value : values)
            if (std::isfinite(value))
                low = std::min(low, value), high = std::max(high, value);
        if (low > high)
            low = 0, high = 1;
    }
    // A constant frame, or a window without positive width, would make the step zero or negative.
    if (!(high > low))
        high = low + 1;
    // For a range of 0 to 100, the value 20 is stored as 13107 and 120 is clamped to 65535.
    const double step = (high - low) / kTop;
    std::vector<Uint16> stored(count);
    for (std::size_t i = 0; i < count; ++i) {
        // NaN would pass through the clamp and has no defined rounding, so it is replaced first.
        const double at = std::isnan(values[i]) ? 0 : (values[i] - low) / step;
        stored[i] = static_cast<Uint16>(std::lround(std::clamp(at, 0.0, kTop)));
    }

    auto native = CopyImageAttributes(dataset);
    if (!native->tagExistsWithValue(DCM_PhotometricInterpretation))
        native->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    native->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    native->putAndInsertUint16(DCM_BitsAllocated, 16);
    native->putAndInsertUint16(DCM_BitsStored, 16);
    native->putAndInsertUint16(DCM_HighBit, 15);
    native->putAndInsertUint16(DCM_PixelRepresentation, 0);
    char number[64];
    // Ten digits with a sign, point and two-digit exponent fill the 16 characters a decimal string
    // may have.
    std::snprintf(number, sizeof number, "%.10g", step);
    native->putAndInsertString(DCM_RescaleSlope, number);
    std::snprintf(number, sizeof number, "%.10g", low);
    native->putAndInsertString(DCM_RescaleIntercept, number);
    native->putAndInsertUint16Array(DCM_PixelData, stored.data(), stored.size());
    return native;
}

} // namespace vuveza::host
