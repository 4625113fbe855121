// Decoders for the compressed pixel data DCMTK here cannot decode: JPEG 2000 and HTJ2K through
// OpenJPEG, JPEG XL through libjxl. Each takes one frame's bytes and gives its samples as
// stored values (not scaled), so the frame can go on through DCMTK's own windowing, MONOCHROME1,
// colour and palette path as native pixel data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::host {

struct DecodedPixels {
    int columns = 0, rows = 0;
    int components = 1; // 1 (grey or palette) or 3 (colour)
    int bitsStored = 8; // precision of each sample
    bool isSigned = false;
    std::vector<std::uint8_t> samples; // interleaved; one byte a sample up to 8 bits, else two
                                       // (little-endian)
    int BytesPerSample() const { return bitsStored > 8 ? 2 : 1; }
};

// The frame must be `columns` x `rows` as the data set says (and as the memory check weighed
// it); a codestream that is not is refused before its samples are allocated.
struct FrameExpectation {
    int columns = 0, rows = 0;
};

// A J2K codestream or a JP2 file (JPEG 2000, and HTJ2K, which OpenJPEG 2.5 decodes).
std::optional<DecodedPixels> DecodeJpeg2000(std::string_view bytes,
                                            const FrameExpectation& expected, std::string* reason);

// A JPEG XL codestream or container.
std::optional<DecodedPixels> DecodeJpegXl(std::string_view bytes, const FrameExpectation& expected,
                                          std::string* reason);

} // namespace vuveza::host
