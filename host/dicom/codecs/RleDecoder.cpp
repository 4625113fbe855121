// DICOM's RLE Lossless: a frame is one fragment, a header of sixteen 32-bit little-endian
// numbers (the segment count, then each segment's offset) and the segments, each the PackBits
// runs of one byte plane: for every sample, its most significant byte first; a frame of one bit
// a sample is one segment of its packed bits. Everything the
// fragment says is checked against the fragment itself and the frame the data set declares, so
// no run reads or writes past either.
#include "host/dicom/codecs/FrameCodecs.h"

#include <algorithm>
#include <cstring>

namespace vuveza::host {
namespace {

constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint32_t kMostSegments = 15;

std::uint32_t Little32(std::string_view bytes, std::size_t at) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

// Unpacks one segment's PackBits runs into `plane` (exactly its size); the number of bytes
// written. Runs past the plane's end are cut there (encoders pad a segment to an even length).
std::size_t UnpackBits(std::string_view segment, std::uint8_t* plane, std::size_t size) {
    std::size_t in = 0, out = 0;
    while (in < segment.size() && out < size) {
        const auto control = static_cast<std::int8_t>(segment[in++]);
        if (control >= 0) {
            const std::size_t count =
                std::min<std::size_t>({std::size_t(control) + 1, segment.size() - in, size - out});
            std::memcpy(plane + out, segment.data() + in, count);
            in += std::size_t(control) + 1;
            out += count;
        } else if (control != -128) {
            if (in >= segment.size())
                break;
            const std::size_t count = std::min<std::size_t>(std::size_t(1 - control), size - out);
            std::memset(plane + out, static_cast<unsigned char>(segment[in++]), count);
            out += count;
        }
    }
    return out;
}

} // namespace

std::optional<DecodedPixels> DecodeRle(std::string_view fragment, const FrameLayout& layout,
                                       std::string* reason) {
    const bool packed = layout.bitsAllocated == 1;
    const int bytesPerSample = packed ? 1 : layout.bitsAllocated / 8;
    if (!BytePlanesHold(layout)) {
        *reason = "has RLE pixel data of " + std::to_string(layout.samples) + " sample(s) of " +
                  std::to_string(layout.bitsAllocated) + " bits, which RLE Lossless does not hold";
        return std::nullopt;
    }
    const auto segments = static_cast<std::uint32_t>(layout.samples * bytesPerSample);
    if (fragment.size() < kHeaderBytes) {
        *reason = "has an RLE frame of " + std::to_string(fragment.size()) +
                  " bytes, shorter than its 64-byte header";
        return std::nullopt;
    }
    const std::uint32_t declared = Little32(fragment, 0);
    if (declared != segments || declared > kMostSegments) {
        *reason = "has an RLE frame of " + std::to_string(declared) + " segments where " +
                  std::to_string(segments) + " are needed";
        return std::nullopt;
    }
    std::vector<std::uint32_t> offsets(segments + 1);
    for (std::uint32_t s = 0; s < segments; ++s)
        offsets[s] = Little32(fragment, 4 + 4 * s);
    offsets[segments] = static_cast<std::uint32_t>(fragment.size());
    for (std::uint32_t s = 0; s < segments; ++s) {
        if (offsets[s] < kHeaderBytes || offsets[s] > offsets[s + 1]) {
            *reason = "has an RLE frame whose segment " + std::to_string(s + 1) +
                      " lies outside its " + std::to_string(fragment.size()) + " bytes";
            return std::nullopt;
        }
    }

    const std::size_t pixels = std::size_t(layout.columns) * layout.rows;
    const std::size_t planeBytes = packed ? StoredFrameBytes(layout) : pixels;
    DecodedPixels decoded = BlankFrame(layout);
    std::vector<std::uint8_t> plane(planeBytes);
    for (std::uint32_t s = 0; s < segments; ++s) {
        const std::string_view segment = fragment.substr(offsets[s], offsets[s + 1] - offsets[s]);
        const std::size_t unpacked = UnpackBits(segment, plane.data(), planeBytes);
        if (unpacked < planeBytes) {
            *reason = "has an RLE frame whose segment " + std::to_string(s + 1) + " gives " +
                      std::to_string(unpacked) + " of its " + std::to_string(planeBytes) + " bytes";
            return std::nullopt;
        }
        if (packed)
            return UnpackedBits({reinterpret_cast<const char*>(plane.data()), planeBytes}, 0,
                                layout);
        // Segment s is byte (most significant first) s % bytes of sample s / bytes; the samples
        // come out interleaved and little-endian.
        const std::uint32_t sample = s / bytesPerSample;
        const std::uint32_t byte = bytesPerSample - 1 - s % bytesPerSample;
        const std::size_t step = std::size_t(layout.samples) * bytesPerSample;
        std::uint8_t* out = decoded.samples.data() + sample * bytesPerSample + byte;
        for (std::size_t p = 0; p < pixels; ++p)
            out[p * step] = plane[p];
    }
    return decoded;
}

} // namespace vuveza::host
