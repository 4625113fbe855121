// Samples of one bit, as segmentations store them: eight to a byte, the first in the lowest bit.
#include "host/dicom/codecs/FrameCodecs.h"

#include <algorithm>

namespace vuveza::host {

DecodedPixels UnpackedBits(std::string_view packed, std::uint64_t first,
                           const FrameLayout& layout) {
    DecodedPixels frame = BlankFrame(layout);
    const std::uint64_t bits = std::uint64_t(packed.size()) * 8;
    const std::size_t count =
        first < bits ? std::min<std::uint64_t>(frame.samples.size(), bits - first) : 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t bit = first + i;
        frame.samples[i] = (bytes[bit >> 3] >> (bit & 7)) & 1;
    }
    return frame;
}

} // namespace vuveza::host
