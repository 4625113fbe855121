// Reads back the PNGs vuveza-overlay writes (8-bit RGB), for tests that look at pixels. One
// implementation per target in linux/ (libpng) and windows/ (WIC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vuveza::test {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // rows top-down, 3 bytes a pixel
    const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// An empty image when the file is missing or not a PNG.
RgbImage ReadPng(const std::string& path);

} // namespace vuveza::test
