#include "NativeFrames.h"

#include "FrameCopy.h"
#include "host/dicom/codecs/FrameCodecs.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include <vector>

namespace vuveza::host {
namespace {

// The bytes [from, from + count) of the pixel data, words in little-endian order.
bool ReadPixelBytes(DcmDataset& dataset, std::uint64_t from, std::uint64_t count,
                    std::vector<std::uint8_t>& bytes) {
    DcmElement* pixels = nullptr;
    bytes.resize(count);
    return count == 0 ||
           (dataset.findAndGetElement(DCM_PixelData, pixels).good() && pixels != nullptr &&
            pixels
                ->getPartialValue(bytes.data(), static_cast<Uint32>(from),
                                  static_cast<Uint32>(count), nullptr, EBO_LittleEndian)
                .good());
}

} // namespace

bool CopiedNatively(const ImageGeometry& geometry, long) {
    return geometry.storedBytes && geometry.rows != 0 && geometry.columns != 0 &&
           geometry.bitsAllocated == 1;
}

std::unique_ptr<DcmDataset> CopyNativeFrame(DcmDataset& dataset, const ImageGeometry& geometry,
                                            long frame, std::string* reason) {
    if (geometry.samples != 1) {
        *reason = "has one-bit pixel data of " + std::to_string(geometry.samples) +
                  " samples a pixel, where it holds one";
        return nullptr;
    }
    // Only the bytes the frame's bits lie in are read.
    const int rows = static_cast<int>(geometry.rows);
    const std::uint64_t first = std::uint64_t(frame - 1) * FrameBits(geometry);
    const FrameLayout layout{static_cast<int>(geometry.columns), rows, 1, 1, 1, false};
    const std::uint64_t from = first / 8;
    const std::uint64_t to = (first + std::uint64_t(rows) * geometry.columns + 7) / 8;
    std::vector<std::uint8_t> bytes;
    if (!ReadPixelBytes(dataset, from, to - from, bytes)) {
        *reason = "has one-bit pixel data that cannot be read";
        return nullptr;
    }
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    const std::string_view packed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto copy = CopyImageAttributes(dataset);
    PutFrame(*copy, UnpackedBits(packed, first % 8, layout), photometric.c_str());
    return copy;
}

} // namespace vuveza::host
