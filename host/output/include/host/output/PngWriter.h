// Writes a view image as a 24-bit PNG: our own chunk writer over ISA-L's igzip, which
// bench/host/bench_deflate measured at 2.6 times the speed of libdeflate and 3.3 times that of
// zlib at their fastest levels, for files of about the same size (CT_small at 512 x 512). The
// scanlines are filtered once, straight from the view's blue, green, red rows, and compressed in
// blocks as they are made, so no second copy of the picture is held.
//
// --png-level maps onto igzip's levels: 0 stores the scanlines uncompressed, 1 is igzip's level 1
// (the default; its level 0 is barely faster and a third larger), 2 to 9 its level 2 (a little
// smaller, a quarter slower). igzip has no slow, small levels: zlib's level 9 made files about a
// third smaller than any of them.
#pragma once

#include "host/image/ViewImage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vuveza::host {

struct PngSettings {
    int level = 1;             // 0 stored, 1-9 compressed (above: why 1)
    std::string filter = "up"; // none, sub, up, avg, paeth or all
};

// Keeps the compressor and its buffers from one image to the next; one per thread.
class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The PNG file of view, valid until the next call; empty when the compressor failed.
    std::span<const std::uint8_t> Encode(const ViewImage& view, const PngSettings& settings);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Encodes with the calling thread's encoder and writes the file. False and a reason when the
// file cannot be written.
bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason);

} // namespace vuveza::host
