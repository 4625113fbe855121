#include "host/image/ImageScaler.h"

#include "host/image/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vuveza::host {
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

AxisWeights MakeAxis(int output, int source, ScaleFilter filter) {
    AxisWeights axis;
    const double scale = static_cast<double>(output) / source;
    std::vector<double> exact;
    for (int i = 0; i < output; ++i) {
        exact.clear();
        if (filter == ScaleFilter::Nearest) {
            // The source pixel the output pixel's centre falls in, in exact integers.
            const long long at = (2LL * i + 1) * source / (2LL * output);
            AddRounded(axis, static_cast<int>(std::min<long long>(at, source - 1)), {1.0});
        } else if (scale < 1) {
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

// sum[i] += weight * row[i], the one loop both orders spend most of their time in: over source
// rows when summing down first, over rows already resampled across otherwise. (Two functions,
// as a function template cannot be compiled per CPU.)
VUVEZA_VECTOR_CLONES
void AddWeighted(const std::uint8_t* __restrict row, std::uint32_t weight, std::size_t count,
                 std::uint32_t* __restrict sum) {
    for (std::size_t i = 0; i < count; ++i)
        sum[i] += weight * row[i];
}

VUVEZA_VECTOR_CLONES
void AddWeighted(const std::uint32_t* __restrict row, std::uint32_t weight, std::size_t count,
                 std::uint32_t* __restrict sum) {
    for (std::size_t i = 0; i < count; ++i)
        sum[i] += weight * row[i];
}

// One row resampled across: out gets width x channels weighted sums of `in`.
template <int Channels, typename Value>
void Across(const Value* in, const AxisWeights& across, int width, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) {
        const int* weights = &across.weights[across.offset[x]];
        const Value* from = in + static_cast<std::size_t>(across.first[x]) * Channels;
        for (int c = 0; c < Channels; ++c) {
            std::uint32_t sum = 0;
            for (int k = 0; k < across.count[x]; ++k)
                sum += static_cast<std::uint32_t>(weights[k]) * from[k * Channels + c];
            out[x * Channels + c] = sum;
        }
    }
}

template <typename Value>
void Across(const Value* in, int channels, const AxisWeights& across, int width,
            std::uint32_t* out) {
    if (channels == 1)
        Across<1>(in, across, width, out);
    else
        Across<3>(in, across, width, out);
}

// Sums over both axes into one row of the target: blue, green, red, grey copied to all three.
VUVEZA_VECTOR_CLONES
void Emit(const std::uint32_t* __restrict sums, int channels, int width,
          std::uint8_t* __restrict out) {
    constexpr std::uint32_t kHalf = 1u << (2 * kWeightBits - 1);
    if (channels == 1) {
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] =
                static_cast<std::uint8_t>((sums[x] + kHalf) >> (2 * kWeightBits));
        return;
    }
    for (int x = 0; x < width; ++x, out += 3)
        for (int c = 0; c < 3; ++c)
            out[2 - c] = static_cast<std::uint8_t>((sums[3 * x + c] + kHalf) >> (2 * kWeightBits));
}

} // namespace

// The sums are exact integers, so the order of the two axes changes no pixel, only the cost:
// a picture that grows downwards is resampled across first, each source row once into a ring of
// rows that the output rows then combine; one that shrinks is summed down first, so the many
// source rows are added in long runs and only the few output rows resampled across.
ScaleFilter ChosenFilter(FilterRequest request, bool labelMap, double zoomAcross, double zoomDown) {
    switch (request) {
    case FilterRequest::Smooth:
        return ScaleFilter::Smooth;
    case FilterRequest::Nearest:
        return ScaleFilter::Nearest;
    case FilterRequest::Auto:
        break;
    }
    return labelMap || zoomAcross > kLargestSmoothZoom || zoomDown > kLargestSmoothZoom
               ? ScaleFilter::Nearest
               : ScaleFilter::Smooth;
}

void ScalePicture(const SourceRows& source, const TargetRect& target, ScaleFilter filter) {
    if (target.width <= 0 || target.height <= 0 || source.columns <= 0 || source.rows <= 0)
        return;
    const AxisWeights across = MakeAxis(target.width, source.columns, filter);
    const AxisWeights down = MakeAxis(target.height, source.rows, filter);
    const int channels = source.channels;
    const std::size_t sourceStride = static_cast<std::size_t>(source.columns) * channels;
    const std::size_t targetValues = static_cast<std::size_t>(target.width) * channels;
    std::vector<std::uint32_t> sums(targetValues);
    const auto& sourceRow = source.row;
    const auto targetRow = [&](int y) {
        return target.first + static_cast<std::size_t>(y) * target.stride;
    };

    if (target.height > source.rows) {
        const int most = *std::max_element(down.count.begin(), down.count.end());
        const int ring = most + 1;
        std::vector<std::uint32_t> filtered(targetValues * ring);
        std::vector<int> held(ring, -1);
        for (int y = 0; y < target.height; ++y) {
            std::fill(sums.begin(), sums.end(), 0);
            for (int k = 0; k < down.count[y]; ++k) {
                const int from = down.first[y] + k;
                std::uint32_t* row =
                    &filtered[static_cast<std::size_t>(from % ring) * targetValues];
                if (held[from % ring] != from) {
                    Across(sourceRow(from), channels, across, target.width, row);
                    held[from % ring] = from;
                }
                AddWeighted(row, static_cast<std::uint32_t>(down.weights[down.offset[y] + k]),
                            targetValues, sums.data());
            }
            Emit(sums.data(), channels, target.width, targetRow(y));
        }
        return;
    }

    std::vector<std::uint32_t> summedDown(sourceStride);
    for (int y = 0; y < target.height; ++y) {
        std::fill(summedDown.begin(), summedDown.end(), 0);
        for (int k = 0; k < down.count[y]; ++k)
            AddWeighted(sourceRow(down.first[y] + k),
                        static_cast<std::uint32_t>(down.weights[down.offset[y] + k]), sourceStride,
                        summedDown.data());
        Across(summedDown.data(), channels, across, target.width, sums.data());
        Emit(sums.data(), channels, target.width, targetRow(y));
    }
}

void ScalePicture(const SourcePicture& source, const TargetRect& target, ScaleFilter filter) {
    const std::size_t stride = static_cast<std::size_t>(source.columns) * source.channels;
    ScalePicture({source.columns, source.rows, source.channels,
                  [&](int y) { return source.pixels + y * stride; }},
                 target, filter);
}

} // namespace vuveza::host
