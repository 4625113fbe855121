// What a target's decoders do for ReadImage (ImageReader.h), which has told the format by the
// file's first bytes: linux/ImageDecoding.cpp with libpng and libjpeg-turbo,
// windows/WicReader.cpp with WIC.
#pragma once

#include "host/output/ImageReader.h"

#include <string>

namespace vuveza::host {

// False and a reason naming the file: "PATH: damaged PNG (...)", or TooLarge's.
bool DecodeImage(const std::string& path, ImageFormat format, int leastSide, RgbImage& image,
                 std::string* reason);

// ViewFits for sides that may be beyond what an int holds.
bool FitsAView(unsigned long width, unsigned long height);
// "PATH is W x H pixels, more than a view may be".
std::string TooLarge(const std::string& path, unsigned long width, unsigned long height);

} // namespace vuveza::host
