// Writes a view image as a 24-bit PNG with libpng. Encoding is the main cost of a batch; the
// defaults come from bench/host/bench_png_settings (CT_small at 512 x 512): zlib level 1 with the
// "up" filter takes a third of the time of level 6 for a file about 1.5 times as large, and
// "up" is the smallest filter at that level because scaled-up images repeat from row to row.
#pragma once

#include "ImageRender.h"
#include "Options.h"

#include <string>

namespace vuveza::overlay {

// False and a reason when the file cannot be written.
bool WritePng(const ViewImage& image, const std::string& path, const PngSettings& settings,
              std::string* reason);

} // namespace vuveza::overlay
