/*
 * Works out view sizes in whole pixels that keep a given shape within the side and byte limits.
 * The searches for the largest and the smallest usable view vary the width alone and derive the
 * height from it through WithWidth.
 */
#include "host/job/ViewGeometry.h"

#include "host/image/ViewImage.h"

#include <algorithm>
#include <cmath>

namespace vuveza::host {

ViewSize DefaultView(int columns, int rows) {
    const int shorter = std::min(columns, rows), longer = std::max(columns, rows);
    if (shorter <= 0)
        return {columns, rows};
    const double scale = std::min(static_cast<double>(kDefaultShorterSide) / shorter,
                                  static_cast<double>(kLargestView) / longer);
    ViewSize view{columns, rows};
    // Pictures are only scaled up here; one that breaks the limits is shrunk by LargestViewLike
    // below.
    if (scale > 1) {
        const auto scaled = [&](int side) {
            return std::clamp(static_cast<int>(std::lround(side * scale)), 1, kLargestView);
        };
        view = {scaled(columns), scaled(rows)};
    }
    return ViewFits(view.width, view.height) ? view : LargestViewLike(view);
}

ViewSize WithWidth(const ViewSize& view, int width) {
    const double height = static_cast<double>(width) * view.height / view.width;
    return {width, std::max(1, static_cast<int>(std::lround(height)))};
}

ViewSize LargestViewLike(const ViewSize& shape) {
    // A width from the bytes (three a pixel) and the sides, then down to the first that fits.
    const double aspect = static_cast<double>(shape.height) / shape.width;
    // Solves 3 * width * height = bytes with height = aspect * width; at aspect 0.5 the bytes are
    // 1.5 * width squared.
    const double byBytes = std::sqrt(static_cast<double>(kMostViewBytes) / (3 * aspect));
    int width = static_cast<int>(
                    std::min({byBytes, static_cast<double>(kLargestView), kLargestView / aspect})) +
                1;
    ViewSize view = WithWidth(shape, width);
    while (width > 1 && !ViewFits(view.width, view.height))
        view = WithWidth(shape, --width);
    return view;
}

std::optional<ViewSize> SmallestShowingView(const ViewSize& hidden,
                                            const std::function<bool(const ViewSize&)>& shows) {
    const int widest = LargestViewLike(hidden).width;
    int low = hidden.width, high = low;
    for (;;) {
        if (high >= widest)
            return std::nullopt;
        // Doubling brackets the answer: from a hidden 100 it asks 200, then 400, and if 400 shows,
        // the answer lies above 200.
        high = std::min(widest, std::max(high + 1, 2 * high));
        if (shows(WithWidth(hidden, high)))
            break;
        low = high;
    }
    // low stays hidden and high stays shown until they are neighbours; this relies on wider views
    // not hiding again.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (shows(WithWidth(hidden, middle)) ? high : low) = middle;
    }
    return WithWidth(hidden, high);
}

OverlayRect InsetView(const ViewSize& view, int margin) {
    // Leaves at least one pixel: a 10x7 view with margin 4 has room 3, giving a 4x1 rectangle.
    const int room = (std::min(view.width, view.height) - 1) / 2;
    const int inset = std::clamp(margin, 0, std::max(room, 0));
    return {inset, inset, view.width - 2 * inset, view.height - 2 * inset};
}

} // namespace vuveza::host
