// The view a viewer would show an image in, and the rectangle the overlay gets inside it.
#pragma once

#include <functional>
#include <optional>

namespace vuveza::host {

struct ViewSize {
    int width = 0, height = 0;
};

// A viewer shows a small image zoomed in, not at 64 pixels: without --size the view is the image
// enlarged, aspect kept, until its shorter side is kDefaultShorterSide (an image that large
// already keeps its size). The longer side stops at kLargestView, and a view larger than a view
// may be (ViewFits) is the largest of its shape that is.
inline constexpr int kDefaultShorterSide = 512;
ViewSize DefaultView(int columns, int rows);

// The size scaled to `width`, aspect kept (at least 1 pixel high).
ViewSize WithWidth(const ViewSize& view, int width);

// The largest view of the shape of `shape` (aspect kept) that ViewFits.
ViewSize LargestViewLike(const ViewSize& shape);

// The smallest view of the same aspect, larger than `hidden`, for which shows() is true (views
// only grow; the search doubles, then halves the gap, so a dozen calls or so). Nothing when no
// view up to LargestViewLike(hidden) shows it. Each answer it returns was given by shows().
std::optional<ViewSize> SmallestShowingView(const ViewSize& hidden,
                                            const std::function<bool(const ViewSize&)>& shows);

struct OverlayRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The view inset by `margin` on every side, so the text keeps off the very first row and column;
// a view too small for the margin keeps one pixel of its own.
OverlayRect InsetView(const ViewSize& view, int margin);

} // namespace vuveza::host
