// Where the overlay's pixels lie in a picture the tool wrote, and whether they keep to the corners
// with the gaps the configuration asks for.
#pragma once

#include "PngImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vuveza::test {

// Where the overlay's pixels lie: one box per corner stack, and how many fall in the middle.
struct Layout {
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool Empty() const { return right < 0; }
    } quadrant[4]; // TLC, TRC, BLC, BRC
    int inMiddle = 0, total = 0;
};

// Top and bottom stacks are told apart at half height; left and right ones, in each half, at
// the widest run of columns without overlay between them (a long line may pass the middle).
template <typename IsOverlay> Layout FindOverlay(const RgbImage& image, IsOverlay isOverlay) {
    Layout layout;
    std::vector<bool> mask(std::size_t(image.width) * image.height);
    std::vector<int> split(2, image.width / 2);
    for (int half = 0; half < 2; ++half) {
        std::vector<bool> used(image.width);
        for (int y = half * image.height / 2; y < (half + 1) * image.height / 2; ++y)
            for (int x = 0; x < image.width; ++x)
                if (isOverlay(image.At(x, y)))
                    used[x] = mask[std::size_t(y) * image.width + x] = true;
        const auto first = std::find(used.begin(), used.end(), true) - used.begin();
        const auto last = used.rend() - std::find(used.rbegin(), used.rend(), true) - 1;
        int bestStart = -1, bestLength = 0;
        for (int x = static_cast<int>(first), run = 0; x <= last; ++x) {
            run = used[x] ? 0 : run + 1;
            if (run > bestLength)
                bestLength = run, bestStart = x - run + 1;
        }
        if (bestLength > 0)
            split[half] = bestStart + bestLength / 2;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!mask[std::size_t(y) * image.width + x])
                continue;
            ++layout.total;
            const int bottom = 2 * y >= image.height;
            auto& box = layout.quadrant[(x >= split[bottom]) + 2 * bottom];
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            if (3 * x >= image.width && 3 * x < 2 * image.width && 3 * y >= image.height &&
                3 * y < 2 * image.height)
                ++layout.inMiddle;
        }
    return layout;
}

inline bool IsGreen(const std::uint8_t* p) {
    return p[1] > std::max(p[0], p[2]) + 40;
}
inline bool IsDark(const std::uint8_t* p) {
    return p[0] < 80 && p[1] < 80 && p[2] < 80;
}

// Every non-empty box hugs its side of the picture, the four keep the configured gaps (the
// default 10% of the height between a top and a bottom stack, 10% of the width between a left
// and a right one, of the view less the default 4-pixel margin), and nothing lies in the middle
// third of the picture.
inline void ExpectOnlyInCorners(const Layout& layout, int width, int height,
                                const std::string& what) {
    constexpr int kMargin = 4;
    const int margin = std::max(12, width / 24);
    EXPECT_EQ(layout.inMiddle, 0) << what;
    const auto& q = layout.quadrant; // TLC, TRC, BLC, BRC
    for (int corner = 0; corner < 4; ++corner) {
        if (q[corner].Empty())
            continue;
        if (corner % 2 == 1)
            EXPECT_GE(q[corner].right, width - margin) << what << " corner " << corner;
        else
            EXPECT_LT(q[corner].left, margin) << what << " corner " << corner;
    }
    const auto apart = [&](int first, int second, bool vertical) {
        if (q[first].Empty() || q[second].Empty())
            return;
        if (vertical)
            EXPECT_GE(q[second].top - q[first].bottom, (height - 2 * kMargin) / 10)
                << what << " " << first << "/" << second;
        else
            EXPECT_GE(q[second].left - q[first].right, (width - 2 * kMargin) / 10)
                << what << " " << first << "/" << second;
    };
    apart(0, 2, true);
    apart(1, 3, true);
    apart(0, 1, false);
    apart(2, 3, false);
}

} // namespace vuveza::test
