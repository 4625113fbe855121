// Resampling a rendered frame into its place in the view. Each axis on its own: where the picture
// shrinks, every output pixel is the average of the source pixels it covers, weighted by how much
// of each it covers (an area filter: a 4096-pixel row shown in 512 keeps its fine detail as grey
// rather than aliasing); where it grows, it interpolates bilinearly between the two nearest
// source pixels. Weights are computed once per image and axis, in fixed point. Label maps and
// large enlargements are drawn nearest-neighbour instead: each source pixel a block of its own
// value, as a viewer shows labels and single pixels.
#pragma once

#include <cstdint>
#include <functional>

namespace vuveza::host {

// A rendered frame: rows of `columns` pixels, packed, 1 channel (grey) or 3 (red, green, blue).
struct SourcePicture {
    const std::uint8_t* pixels = nullptr;
    int columns = 0, rows = 0, channels = 1;
};

// A frame made a band of rows at a time: row(y) gives row y, asked for in increasing order (the
// row last given may be asked for again).
struct SourceRows {
    int columns = 0, rows = 0, channels = 1;
    std::function<const std::uint8_t*(int y)> row;
};

// Where the picture goes: `width` x `height` pixels of blue, green, red, `stride` bytes a row,
// starting at `first` (the rectangle's top-left pixel).
struct TargetRect {
    std::uint8_t* first = nullptr;
    int stride = 0;
    int width = 0, height = 0;
};

// How a picture is resampled: smoothly (the area filter shrinking, bilinear growing), or each
// target pixel the source pixel its centre falls in.
enum class ScaleFilter { Smooth, Nearest };

// What --filter asks for: a filter, or Auto: nearest-neighbour for a label map (whose values
// are categories, never to be mixed) and for an enlargement beyond kLargestSmoothZoom on either
// axis (where bilinear blurs single pixels into gradients), else smooth.
enum class FilterRequest { Auto, Smooth, Nearest };
inline constexpr double kLargestSmoothZoom = 4.0;
ScaleFilter ChosenFilter(FilterRequest request, bool labelMap, double zoomAcross, double zoomDown);

// Fills every pixel of target with the source scaled to exactly its size.
void ScalePicture(const SourceRows& source, const TargetRect& target,
                  ScaleFilter filter = ScaleFilter::Smooth);
void ScalePicture(const SourcePicture& source, const TargetRect& target,
                  ScaleFilter filter = ScaleFilter::Smooth);

} // namespace vuveza::host
