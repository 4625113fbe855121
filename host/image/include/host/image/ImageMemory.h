// What one file's image takes in memory, told from its attributes before a single pixel is
// decoded: a file that declares far more pixels than it holds, or more than the user's limit
// (--max-image-mb), is refused here, so no buffer of its declared size is ever asked for. A
// frame that its pixel data holds only part of is drawn with what is there (the rest black) as
// long as that is at least kLeastHeldPart of it: a few kilobytes never stand for gigabytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vuveza::host {

struct ImageGeometry {
    std::uint32_t rows = 0, columns = 0, samples = 1, bitsAllocated = 0;
    // YBR_FULL_422 / YBR_PARTIAL_422 stored uncompressed: each pair of pixels shares its two
    // chroma samples, so a frame holds two samples a pixel rather than three.
    bool chromaShared = false;
    // The bytes of uncompressed pixel data the file holds; nothing when it is encapsulated
    // (compressed).
    std::optional<std::uint64_t> storedBytes;
};

inline constexpr std::uint64_t kLeastHeldPart = 64; // a frame is drawn from 1/64 of it or more

// One frame's stored pixels, in bits (one bit a sample packs frames without padding) and in
// bytes (rounded up).
std::uint64_t FrameBits(const ImageGeometry& image);
std::uint64_t FrameBytes(const ImageGeometry& image);

// The bits of frame (from 1) that uncompressed pixel data holds: all of them when it holds the
// frame whole or is compressed, none when it ends before the frame.
std::uint64_t HeldFrameBits(const ImageGeometry& image, long frame);

// The memory rendering a frame takes: its stored pixels, DCMTK's working values (up to 32 bits
// a sample) and its 8-bit output, plus the view it is drawn into.
std::uint64_t RenderBytes(const ImageGeometry& image, std::uint64_t viewBytes);

// Empty when frame (from 1) can be rendered within limitBytes, else the reason: "declares ...
// but holds ..." for uncompressed pixel data that holds less than kLeastHeldPart of the frame,
// "needs about N MB ..." over the limit.
std::string CheckImageMemory(const ImageGeometry& image, long frame, std::uint64_t viewBytes,
                             std::uint64_t limitBytes);

// For a frame the pixel data holds only part of, how much is missing ("has frame 1 cut short:
// 62 bytes of its 8 KB are missing, and the rows they fall in are black"); empty for a frame
// held whole.
std::string CutShortFrame(const ImageGeometry& image, long frame);

} // namespace vuveza::host
