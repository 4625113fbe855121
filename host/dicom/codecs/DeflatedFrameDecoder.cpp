// Deflated Image Frame Compression: each frame a deflate stream (raw, as DICOM's deflated
// transfer syntax has it, or with a zlib header) of the frame's native little-endian samples,
// or of its packed bits (a segmentation's, for which the syntax was made). The stream is
// inflated into exactly the frame the data set declares, and no further.
#include "host/dicom/codecs/FrameCodecs.h"

#include <zlib.h>

namespace vuveza::host {
namespace {

// A zlib header: deflate with a window of at most 32 KiB, and a check that divides by 31.
bool HasZlibHeader(std::string_view bytes) {
    if (bytes.size() < 2)
        return false;
    const auto method = static_cast<unsigned char>(bytes[0]);
    const auto flags = static_cast<unsigned char>(bytes[1]);
    return (method & 0x0F) == 8 && (method >> 4) <= 7 && (method * 256 + flags) % 31 == 0;
}

} // namespace

std::optional<DecodedPixels> DecodeDeflatedFrame(std::string_view bytes, const FrameLayout& layout,
                                                 std::string* reason) {
    if (!BytePlanesHold(layout)) {
        *reason = "has deflated frames of " + std::to_string(layout.samples) + " sample(s) of " +
                  std::to_string(layout.bitsAllocated) + " bits, which are not drawn here";
        return std::nullopt;
    }
    // Packed bits are inflated as they are stored and unpacked after.
    const bool packed = layout.bitsAllocated == 1;
    DecodedPixels decoded = packed ? DecodedPixels{} : BlankFrame(layout);
    std::vector<std::uint8_t> bits(packed ? StoredFrameBytes(layout) : 0);
    std::vector<std::uint8_t>& target = packed ? bits : decoded.samples;
    z_stream stream{};
    if (inflateInit2(&stream, HasZlibHeader(bytes) ? MAX_WBITS : -MAX_WBITS) != Z_OK) {
        *reason = "has a deflated frame zlib cannot start on";
        return std::nullopt;
    }
    // zlib counts in 32-bit units; a frame (65535 x 65535 x 3 x 4 bytes at most) may not fit one.
    std::size_t in = 0, out = 0;
    int result = Z_OK;
    while (result == Z_OK && out < target.size()) {
        const std::size_t inChunk = std::min<std::size_t>(bytes.size() - in, 1u << 30);
        const std::size_t outChunk = std::min<std::size_t>(target.size() - out, 1u << 30);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + in));
        stream.avail_in = static_cast<uInt>(inChunk);
        stream.next_out = target.data() + out;
        stream.avail_out = static_cast<uInt>(outChunk);
        result = inflate(&stream, Z_NO_FLUSH);
        in += inChunk - stream.avail_in;
        out += outChunk - stream.avail_out;
        if (result == Z_BUF_ERROR && stream.avail_out != 0)
            break; // the input ended
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    const char* message = stream.msg;
    inflateEnd(&stream);
    if (out < target.size()) {
        *reason = "has a deflated frame that inflates to " + std::to_string(out) + " of its " +
                  std::to_string(target.size()) + " bytes" +
                  (result != Z_STREAM_END && result != Z_BUF_ERROR && message != nullptr
                       ? std::string(" (") + message + ")"
                       : std::string());
        return std::nullopt;
    }
    if (packed)
        return UnpackedBits({reinterpret_cast<const char*>(bits.data()), bits.size()}, 0, layout);
    return decoded;
}

} // namespace vuveza::host
