// Decoders for the compressed pixel data DCMTK here cannot decode or is not trusted with:
// JPEG 2000 and HTJ2K through OpenJPEG, JPEG-LS through CharLS, JPEG XL through libjxl, RLE
// Lossless of our own and Deflated Image Frame Compression through zlib. Each
// takes one frame's bytes and gives its samples as stored values (not scaled), so the frame can
// go on through DCMTK's own windowing, MONOCHROME1, colour and palette path as native pixel
// data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::host {

// A frame of one bit a sample comes out as bytes of 0 and 1, with one bit stored.
struct DecodedPixels {
    int columns = 0, rows = 0;
    int components = 1;    // 1 (grey or palette) or 3 (colour)
    int bitsStored = 8;    // precision of each sample
    int bitsAllocated = 0; // 8, 16 or 32; 0 for the fewest of 8 and 16 that hold bitsStored
    bool isSigned = false;
    std::vector<std::uint8_t> samples; // interleaved, little-endian, BytesPerSample() each
    int BytesPerSample() const {
        return bitsAllocated != 0 ? bitsAllocated / 8 : bitsStored > 8 ? 2 : 1;
    }
};

// The frame must be `columns` x `rows` as the data set says (and as the memory check weighed
// it); a codestream that is not is refused before its samples are allocated.
struct FrameExpectation {
    int columns = 0, rows = 0;
};

// A J2K codestream or a JP2 file (JPEG 2000, and HTJ2K, which OpenJPEG 2.5 decodes).
std::optional<DecodedPixels> DecodeJpeg2000(std::string_view bytes,
                                            const FrameExpectation& expected, std::string* reason);

// What the data set declares of a frame, which a decoder without a header of its own fills.
struct FrameLayout {
    int columns = 0, rows = 0, samples = 1;
    int bitsAllocated = 8, bitsStored = 8;
    bool isSigned = false;
};

// Whether the layout is one the byte-plane decoders below fill: columns and rows, and one or
// three samples of 8, 16 or 32 bits, or one sample of one bit (a segmentation's).
inline bool BytePlanesHold(const FrameLayout& layout) {
    if (layout.columns <= 0 || layout.rows <= 0)
        return false;
    if (layout.bitsAllocated == 1)
        return layout.samples == 1;
    return (layout.samples == 1 || layout.samples == 3) &&
           (layout.bitsAllocated == 8 || layout.bitsAllocated == 16 || layout.bitsAllocated == 32);
}

// The bytes a frame of the layout takes stored: its samples, or for one bit a sample its bits
// eight to a byte.
inline std::size_t StoredFrameBytes(const FrameLayout& layout) {
    const std::size_t samples = std::size_t(layout.columns) * layout.rows * layout.samples;
    return layout.bitsAllocated == 1 ? (samples + 7) / 8 : samples * (layout.bitsAllocated / 8);
}

// The frame of the layout with every sample zero, for a decoder to fill; one bit a sample
// takes a byte.
inline DecodedPixels BlankFrame(const FrameLayout& layout) {
    DecodedPixels frame;
    frame.columns = layout.columns;
    frame.rows = layout.rows;
    frame.components = layout.samples;
    frame.bitsAllocated = layout.bitsAllocated == 1 ? 8 : layout.bitsAllocated;
    frame.bitsStored = layout.bitsAllocated == 1 ? 1 : layout.bitsStored;
    frame.isSigned = layout.isSigned;
    frame.samples.resize(std::size_t(layout.columns) * layout.rows * layout.samples *
                         (frame.bitsAllocated / 8));
    return frame;
}

// A frame of one bit a sample from bits packed eight to a byte, the first sample in the lowest
// bit, starting at bit `first` of `packed` (uncompressed pixel data packs its frames one after
// the other, so frame n starts at bit n x rows x columns); samples past its end are 0.
DecodedPixels UnpackedBits(std::string_view packed, std::uint64_t first, const FrameLayout& layout);

// One RLE Lossless fragment (a whole frame) of the declared layout: 8, 16 or 32 bits allocated,
// one or three samples, or one bit a sample packed into one segment. Nothing and the reason
// when its header or segments do not fill it.
std::optional<DecodedPixels> DecodeRle(std::string_view fragment, const FrameLayout& layout,
                                       std::string* reason);

// One frame of Deflated Image Frame Compression (a raw or zlib deflate stream of the frame's
// native little-endian samples, or of its packed bits), inflated into the declared layout: 8,
// 16 or 32 bits allocated, one or three samples, or one bit a sample. Nothing and the reason
// when it does not fill it.
std::optional<DecodedPixels> DecodeDeflatedFrame(std::string_view bytes, const FrameLayout& layout,
                                                 std::string* reason);

// A JPEG-LS codestream, lossless or near-lossless, of the declared layout's size: one or three
// components of 2 to 16 bits, signed when the data set says so.
std::optional<DecodedPixels> DecodeJpegLs(std::string_view bytes, const FrameLayout& layout,
                                          std::string* reason);

// A JPEG XL codestream or container.
std::optional<DecodedPixels> DecodeJpegXl(std::string_view bytes, const FrameExpectation& expected,
                                          std::string* reason);

} // namespace vuveza::host
