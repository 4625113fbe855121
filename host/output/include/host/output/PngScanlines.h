// The scanlines of a PNG made from a view: each row of the view's blue, green, red pixels becomes
// the filter type byte and the row's red, green, blue bytes filtered against the row above. The
// swap to PNG's channel order happens inside the filter pass, so the pixels are read once.
#pragma once

#include "host/image/ViewImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vuveza::host {

// PNG's five row filters, and the adaptive choice among them per row.
enum class PngFilter : std::uint8_t { None, Sub, Up, Average, Paeth, Adaptive };

// none, sub, up, avg, paeth, all; nothing for another name.
std::optional<PngFilter> PngFilterNamed(const std::string& name);

// Bytes of one scanline of a view width pixels wide: the filter type byte and 3 bytes a pixel.
inline std::size_t ScanlineBytes(int width) {
    return 1 + 3 * static_cast<std::size_t>(width);
}

// Writes scanline y (0-based) of view, at most kLargestView wide, into out
// (ScanlineBytes(view.width) bytes). Adaptive picks
// per row the filter whose bytes, read as signed, have the smallest sum of magnitudes, as libpng
// does.
void WriteScanline(const ViewImage& view, int y, PngFilter filter, std::uint8_t* out);

} // namespace vuveza::host
