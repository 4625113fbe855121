// Reads back the PNGs vuveza-overlay writes, for tests that look at pixels: the host's own
// reader (host/output/ImageReader.h: libpng on Linux, WIC on Windows), held to the format.
#pragma once

#include "host/output/ImageReader.h"

#include <string>

namespace vuveza::test {

using RgbImage = vuveza::host::RgbImage;

// An empty image when the file is missing or not a PNG.
RgbImage ReadPng(const std::string& path);

} // namespace vuveza::test
