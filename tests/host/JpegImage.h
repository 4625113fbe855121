// Reads back the JPEGs vuveza-overlay writes, as RGB, for tests that look at pixels, through the
// host's own reader as ReadPng does.
#pragma once

#include "PngImage.h"

#include <string>

namespace vuveza::test {

// An empty image when the file is missing or not a JPEG.
RgbImage ReadJpeg(const std::string& path);

} // namespace vuveza::test
