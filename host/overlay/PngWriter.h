// Writes a view image as a 24-bit PNG with libpng. The encoder settings are the batch's main
// cost; the defaults come from measuring 512 x 512 overlays of CT and MR images (bench/host):
// zlib level 1 with the "sub" filter is within a few percent of the default level's size at a
// fraction of its time.
#pragma once

#include "ImageRender.h"
#include "Options.h"

#include <string>

namespace vuveza::overlay {

// False and a reason when the file cannot be written.
bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason);

} // namespace vuveza::overlay
