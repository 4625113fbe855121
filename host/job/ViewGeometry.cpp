#include "host/job/ViewGeometry.h"

#include "host/image/ViewImage.h"

#include <algorithm>
#include <cmath>

namespace vuveza::host {

ViewSize DefaultView(int columns, int rows) {
    const int shorter = std::min(columns, rows), longer = std::max(columns, rows);
    if (shorter <= 0 || shorter >= kDefaultShorterSide)
        return {columns, rows};
    const double scale = std::min(static_cast<double>(kDefaultShorterSide) / shorter,
                                  static_cast<double>(kLargestView) / longer);
    if (scale <= 1)
        return {columns, rows};
    const auto scaled = [&](int side) {
        return std::clamp(static_cast<int>(std::lround(side * scale)), 1, kLargestView);
    };
    return {scaled(columns), scaled(rows)};
}

ViewSize WithWidth(const ViewSize& view, int width) {
    const double height = static_cast<double>(width) * view.height / view.width;
    return {width, std::max(1, static_cast<int>(std::lround(height)))};
}

std::optional<ViewSize> SmallestShowingView(const ViewSize& hidden,
                                            const std::function<bool(const ViewSize&)>& shows) {
    const int widest = static_cast<int>(std::min<long long>(
        kLargestView, static_cast<long long>(kLargestView) * hidden.width / hidden.height));
    int low = hidden.width, high = low;
    for (;;) {
        if (high >= widest)
            return std::nullopt;
        high = std::min(widest, std::max(high + 1, 2 * high));
        if (shows(WithWidth(hidden, high)))
            break;
        low = high;
    }
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (shows(WithWidth(hidden, middle)) ? high : low) = middle;
    }
    return WithWidth(hidden, high);
}

OverlayRect InsetView(const ViewSize& view, int margin) {
    const int room = (std::min(view.width, view.height) - 1) / 2;
    const int inset = std::clamp(margin, 0, std::max(room, 0));
    return {inset, inset, view.width - 2 * inset, view.height - 2 * inset};
}

} // namespace vuveza::host
