/*
 * Judges a frame by its declared geometry and the count of bytes stored, touching no pixels.
 * FrameBits gives the full size and HeldFrameBits the part of it that is present. CheckImageMemory
 * refuses on the gap between the two or on the total from RenderBytes, while CutShortFrame only
 * words a smaller gap as a warning.
 */
#include "host/image/ImageMemory.h"

#include <algorithm>
#include <cstdio>

namespace vuveza::host {
namespace {

std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

std::string Size(std::uint64_t bytes) {
    if (bytes >= (1u << 20))
        return Megabytes(bytes);
    char text[32];
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / 1024);
    if (bytes >= 1024)
        return text;
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string Shape(const ImageGeometry& image) {
    return std::to_string(image.columns) + " x " + std::to_string(image.rows) + " x " +
           std::to_string(image.samples) + " x " + std::to_string(image.bitsAllocated) + " bits";
}

} // namespace

// Rows and columns are 16-bit and samples a few, so none of these products can overflow.
std::uint64_t FrameBits(const ImageGeometry& image) {
    const std::uint32_t stored = image.chromaShared ? 2 : image.samples;
    return std::uint64_t(image.rows) * image.columns * stored * image.bitsAllocated;
}

std::uint64_t FrameBytes(const ImageGeometry& image) {
    return (FrameBits(image) + 7) / 8;
}

// Frames lie back to back in bits, not bytes: at 10 x 10 with 1 bit a sample, frame 2 starts at
// bit 100, so 20 stored bytes (160 bits) hold 60 bits of it. Testing stored against before first
// keeps the unsigned subtraction from wrapping.
std::uint64_t HeldFrameBits(const ImageGeometry& image, long frame) {
    const std::uint64_t frameBits = FrameBits(image);
    if (!image.storedBytes || frame < 1)
        return frameBits;
    const std::uint64_t before = std::uint64_t(frame - 1) * frameBits;
    const std::uint64_t stored = *image.storedBytes * 8;
    return stored <= before ? 0 : std::min(stored - before, frameBits);
}

std::uint64_t RenderBytes(const ImageGeometry& image, std::uint64_t viewBytes) {
    // Counts the full samples even when chroma is shared, unlike FrameBytes. For 512 x 512 x 1 at
    // 16 bits the sum is 524288 + 1048576 + 262144 bytes, plus the view.
    const std::uint64_t values = std::uint64_t(image.rows) * image.columns * image.samples;
    return FrameBytes(image) + values * 4 + values + viewBytes;
}

std::string CheckImageMemory(const ImageGeometry& image, long frame, std::uint64_t viewBytes,
                             std::uint64_t limitBytes) {
    const std::uint64_t frameBits = FrameBits(image);
    // A frame of 64000 bits passes with 1000 held and is refused with 999. Inside this branch
    // storedBytes has a value, since without one HeldFrameBits returns the whole frame.
    if (HeldFrameBits(image, frame) * kLeastHeldPart < frameBits)
        return "declares " + Shape(image) + " a frame (" + Size(FrameBytes(image)) +
               ") but holds " + Size(*image.storedBytes) + " of pixel data, less than frame " +
               std::to_string(frame) + " needs";
    const std::uint64_t needed = RenderBytes(image, viewBytes);
    if (needed > limitBytes)
        return "needs about " + Megabytes(needed) + " to render its " + Shape(image) +
               " frame, more than --max-image-mb " + std::to_string(limitBytes >> 20) + " allows";
    return {};
}

std::string CutShortFrame(const ImageGeometry& image, long frame) {
    const std::uint64_t frameBits = FrameBits(image), held = HeldFrameBits(image, frame);
    if (held >= frameBits)
        return {};
    // Rounded up, so that even one missing bit is reported as 1 byte.
    return "has frame " + std::to_string(frame) +
           " cut short: " + Size((frameBits - held + 7) / 8) + " of its " +
           Size(FrameBytes(image)) + " are missing, and the rows they fall in are black";
}

} // namespace vuveza::host
