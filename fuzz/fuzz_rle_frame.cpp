// The tool's own RLE Lossless decoder on one fragment: the input's first four bytes choose the
// frame the data set would declare (columns and rows up to 256, one or three samples of 8, 16 or
// 32 bits, or of one bit), the rest is the fragment. A decoded frame fills exactly the declared
// layout.
#include "FuzzBytes.h"
#include "host/dicom/codecs/FrameCodecs.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vuveza::fuzz::FuzzBytes bytes(data, size);
    vuveza::host::FrameLayout layout;
    layout.columns = bytes.Byte() + 1;
    layout.rows = bytes.Byte() + 1;
    const std::uint8_t shape = bytes.Byte();
    layout.samples = shape & 1 ? 3 : 1;
    constexpr int kAllocated[] = {8, 16, 32, 1};
    layout.bitsAllocated = kAllocated[(shape >> 1) % 4];
    layout.bitsStored = layout.bitsAllocated - (bytes.Byte() % layout.bitsAllocated);
    layout.isSigned = shape & 8;
    const std::string fragment(reinterpret_cast<const char*>(data) + (size - bytes.Left()),
                               bytes.Left());
    std::string reason;
    const auto decoded = vuveza::host::DecodeRle(fragment, layout, &reason);
    const std::size_t expected = vuveza::host::BlankFrame(layout).samples.size();
    if (decoded ? decoded->samples.size() != expected : reason.empty())
        std::abort();
    return 0;
}
