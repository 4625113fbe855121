#include "ImageScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vuveza::overlay {
namespace {

// Each axis's weights sum to 2^11, so a pixel's sum over both axes stays below 2^30.
constexpr int kWeightBits = 11;
constexpr int kOne = 1 << kWeightBits;

// For every output position along one axis: the first source position it reads, and the weights
// of that one and the following ones.
struct AxisWeights {
    std::vector<int> first, count, offset; // offset into weights
    std::vector<int> weights;
};

// Rounds the weights of one output position so that they sum to exactly kOne.
void AddRounded(AxisWeights& axis, int first, const std::vector<double>& exact) {
    std::vector<int> rounded(exact.size());
    int sum = 0;
    for (std::size_t i = 0; i < exact.size(); ++i)
        sum += rounded[i] = static_cast<int>(std::lround(exact[i] * kOne));
    const auto largest = std::max_element(rounded.begin(), rounded.end()) - rounded.begin();
    rounded[largest] += kOne - sum;
    axis.first.push_back(first);
    axis.count.push_back(static_cast<int>(rounded.size()));
    axis.offset.push_back(static_cast<int>(axis.weights.size()));
    axis.weights.insert(axis.weights.end(), rounded.begin(), rounded.end());
}

AxisWeights MakeAxis(int output, int source) {
    AxisWeights axis;
    const double scale = static_cast<double>(output) / source;
    std::vector<double> exact;
    for (int i = 0; i < output; ++i) {
        exact.clear();
        if (scale < 1) {
            // Output pixel i covers [i, i + 1) / scale of the source.
            const double from = i / scale, to = (i + 1) / scale;
            const int first = static_cast<int>(from);
            const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
            for (int j = first; j <= last; ++j)
                exact.push_back((std::min(to, j + 1.0) - std::max(from, double(j))) * scale);
            AddRounded(axis, first, exact);
        } else {
            // Centres aligned: output pixel i samples the source at (i + 0.5) / scale - 0.5.
            const double at = std::clamp((i + 0.5) / scale - 0.5, 0.0, source - 1.0);
            const int low = static_cast<int>(at);
            const double high = at - low;
            if (low + 1 < source && high > 0)
                exact = {1 - high, high};
            else
                exact = {1};
            AddRounded(axis, low, exact);
        }
    }
    return axis;
}

} // namespace

void ScalePicture(const SourcePicture& source, const TargetRect& target) {
    if (target.width <= 0 || target.height <= 0 || source.columns <= 0 || source.rows <= 0)
        return;
    const AxisWeights across = MakeAxis(target.width, source.columns);
    const AxisWeights down = MakeAxis(target.height, source.rows);
    const int channels = source.channels;
    const std::size_t sourceStride = static_cast<std::size_t>(source.columns) * channels;
    // One output row: the source rows it covers summed with their weights, then each output
    // pixel summed from the columns it covers.
    std::vector<std::uint32_t> row(sourceStride);
    for (int y = 0; y < target.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int k = 0; k < down.count[y]; ++k) {
            const std::uint32_t weight = down.weights[down.offset[y] + k];
            const std::uint8_t* in = source.pixels + (down.first[y] + k) * sourceStride;
            for (std::size_t i = 0; i < sourceStride; ++i)
                row[i] += weight * in[i];
        }
        std::uint8_t* out = target.first + static_cast<std::size_t>(y) * target.stride;
        for (int x = 0; x < target.width; ++x, out += 3) {
            const int* weights = &across.weights[across.offset[x]];
            const std::uint32_t* in = &row[static_cast<std::size_t>(across.first[x]) * channels];
            for (int c = 0; c < channels; ++c) {
                std::uint32_t sum = 0;
                for (int k = 0; k < across.count[x]; ++k)
                    sum += static_cast<std::uint32_t>(weights[k]) * in[k * channels + c];
                const auto value = static_cast<std::uint8_t>(
                    (sum + (1u << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
                if (channels == 1)
                    out[0] = out[1] = out[2] = value;
                else
                    out[2 - c] = value;
            }
        }
    }
}

} // namespace vuveza::overlay
