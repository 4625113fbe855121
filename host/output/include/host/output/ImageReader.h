// The images the tool writes, read back as 8-bit RGB: PNG or JPEG, told apart by their first
// bytes, whatever the name says. The gallery makes its thumbnails of them and the tests look at
// their pixels. Linux decodes with libpng and libjpeg-turbo, Windows with WIC
// (ImageDecoding.h).
#pragma once

#include "host/output/ImageWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vuveza::host {

struct RgbImage {
    ImageFormat format = ImageFormat::Png;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top-down, 3 bytes a pixel, packed
    const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// Nothing, and a reason naming the file, when it cannot be read, is neither PNG nor JPEG, is
// larger than a view may be (ViewFits) or is damaged. leastSide > 0: the picture may come
// smaller, as long as each side keeps at least that many pixels or its whole size (libjpeg
// decodes a JPEG at 1/2, 1/4 or 1/8 for a fraction of the work).
std::optional<RgbImage> ReadImage(const std::string& path, std::string* reason, int leastSide = 0);

} // namespace vuveza::host
