/*
 * Builds a one-frame data set from uncompressed pixel data by working out how many rows are held,
 * reading just those bytes and attaching them to a copy of the image attributes. CopiedNatively is
 * the test to make first: CopyNativeFrame divides by the row count and the row size, which that
 * test keeps from being zero. Offsets are counted in bits until the pixel data is read, since
 * one-bit frames need not start on a byte.
 */
#include "NativeFrames.h"

#include "FrameCopy.h"
#include "host/dicom/codecs/FrameCodecs.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>

#include <algorithm>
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

// How many planes the frame's samples are stored in: one when they are interleaved.
int Planes(DcmDataset& dataset, const ImageGeometry& geometry) {
    Uint16 planar = 0;
    dataset.findAndGetUint16(DCM_PlanarConfiguration, planar);
    // Samples with shared chroma count as one plane even when the planar configuration is 1.
    return planar == 1 && !geometry.chromaShared ? static_cast<int>(geometry.samples) : 1;
}

// The rows of the frame the held bits give whole, in every plane.
int HeldRows(const ImageGeometry& geometry, int planes, std::uint64_t heldBits) {
    const std::uint64_t planeBits = FrameBits(geometry) / planes;
    // Planes follow one another, so a row is whole only once the last plane has it. With 3 planes
    // of 100 rows at 80 bits a row, 20000 held bits leave 4000 after the first two planes, giving
    // 50 rows.
    const std::uint64_t before = planeBits * (planes - 1);
    const std::uint64_t rowBits = planeBits / geometry.rows;
    return heldBits <= before ? 0 : static_cast<int>((heldBits - before) / rowBits);
}

} // namespace

bool CopiedNatively(const ImageGeometry& geometry, long frame) {
    const std::uint32_t bits = geometry.bitsAllocated;
    // One-bit frames are copied even when complete; the other depths only when cut short.
    return geometry.storedBytes && geometry.rows != 0 && geometry.columns != 0 &&
           (bits == 1 || ((bits == 8 || bits == 16 || bits == 32) &&
                          HeldFrameBits(geometry, frame) < FrameBits(geometry)));
}

std::unique_ptr<DcmDataset> CopyNativeFrame(DcmDataset& dataset, const ImageGeometry& geometry,
                                            long frame, std::string* reason) {
    const int planes = Planes(dataset, geometry);
    const std::uint64_t heldBits = HeldFrameBits(geometry, frame);
    const int rows = HeldRows(geometry, planes, heldBits);
    if (rows == 0) {
        *reason = "has frame " + std::to_string(frame) + " cut short before its first row";
        return nullptr;
    }
    const std::uint64_t first = std::uint64_t(frame - 1) * FrameBits(geometry);
    std::vector<std::uint8_t> bytes;
    auto copy = CopyImageAttributes(dataset);
    if (geometry.bitsAllocated == 1) {
        if (geometry.samples != 1) {
            *reason = "has one-bit pixel data of " + std::to_string(geometry.samples) +
                      " samples a pixel, where it holds one";
            return nullptr;
        }
        // Only the bytes the frame's held rows lie in are read.
        const FrameLayout layout{static_cast<int>(geometry.columns), rows, 1, 1, 1, false};
        // For frame 2 of 3 rows by 5 columns, first is 15, so bytes 1 to 3 are read (to is 4,
        // exclusive) and unpacking skips 15 % 8 = 7 bits.
        const std::uint64_t from = first / 8;
        const std::uint64_t to = (first + std::uint64_t(rows) * geometry.columns + 7) / 8;
        if (!ReadPixelBytes(dataset, from, to - from, bytes)) {
            *reason = "has one-bit pixel data that cannot be read";
            return nullptr;
        }
        OFString photometric;
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        const std::string_view packed(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        PutFrame(*copy, UnpackedBits(packed, first % 8, layout), photometric.c_str());
        return copy;
    }
    const std::uint64_t planeBytes = FrameBits(geometry) / planes / 8;
    const std::uint64_t keptBytes = planeBytes / geometry.rows * rows;
    std::vector<std::uint8_t> kept;
    for (int plane = 0; plane < planes; ++plane) {
        // The step between planes is the full stored plane, though only its leading kept rows are
        // read.
        if (!ReadPixelBytes(dataset, first / 8 + plane * planeBytes, keptBytes, bytes)) {
            *reason = "has pixel data that cannot be read";
            return nullptr;
        }
        kept.insert(kept.end(), bytes.begin(), bytes.end());
    }
    // The height must match the shortened planes in kept, not the one the source declares.
    copy->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
    PutPixelData(*copy, kept, static_cast<int>(geometry.bitsAllocated));
    return copy;
}

} // namespace vuveza::host
