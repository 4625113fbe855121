// Resampling a rendered frame into its place in the view. Each axis on its own: where the picture
// shrinks, every output pixel is the average of the source pixels it covers, weighted by how much
// of each it covers (an area filter: a 4096-pixel row shown in 512 keeps its fine detail as grey
// rather than aliasing); where it grows, it interpolates bilinearly between the two nearest
// source pixels. Weights are computed once per image and axis, in fixed point.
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

// Fills every pixel of target with the source scaled to exactly its size.
void ScalePicture(const SourceRows& source, const TargetRect& target);
void ScalePicture(const SourcePicture& source, const TargetRect& target);

} // namespace vuveza::host
