#include "host/output/PngScanlines.h"

#include "host/image/VectorClones.h"

#include <array>
#include <cstdlib>

namespace vuveza::host {
namespace {

using Byte = std::uint8_t;

// The row above the first one, as PNG defines it.
Byte zeroRow[3 * kLargestView] = {};

// Each filter reads the view's blue, green, red row `s` (and the row above, `a`) and writes the
// red, green, blue filtered bytes to `d`. The three channels are written out so that the
// compiler sees one byte shuffle per pixel and vectorises the loop.
VUVEZA_VECTOR_CLONES
void NoFilter(const Byte* __restrict s, const Byte*, Byte* __restrict d, int width) {
    for (int x = 0; x < width; ++x) {
        d[3 * x] = s[3 * x + 2];
        d[3 * x + 1] = s[3 * x + 1];
        d[3 * x + 2] = s[3 * x];
    }
}

VUVEZA_VECTOR_CLONES
void SubFilter(const Byte* __restrict s, const Byte*, Byte* __restrict d, int width) {
    NoFilter(s, nullptr, d, 1);
    for (int x = 1; x < width; ++x) {
        d[3 * x] = static_cast<Byte>(s[3 * x + 2] - s[3 * x - 1]);
        d[3 * x + 1] = static_cast<Byte>(s[3 * x + 1] - s[3 * x - 2]);
        d[3 * x + 2] = static_cast<Byte>(s[3 * x] - s[3 * x - 3]);
    }
}

VUVEZA_VECTOR_CLONES
void UpFilter(const Byte* __restrict s, const Byte* __restrict a, Byte* __restrict d, int width) {
    for (int x = 0; x < width; ++x) {
        d[3 * x] = static_cast<Byte>(s[3 * x + 2] - a[3 * x + 2]);
        d[3 * x + 1] = static_cast<Byte>(s[3 * x + 1] - a[3 * x + 1]);
        d[3 * x + 2] = static_cast<Byte>(s[3 * x] - a[3 * x]);
    }
}

VUVEZA_VECTOR_CLONES
void AverageFilter(const Byte* __restrict s, const Byte* __restrict a, Byte* __restrict d,
                   int width) {
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<Byte>(s[2 - c] - (a[2 - c] >> 1));
    for (int x = 1; x < width; ++x) {
        d[3 * x] = static_cast<Byte>(s[3 * x + 2] - ((s[3 * x - 1] + a[3 * x + 2]) >> 1));
        d[3 * x + 1] = static_cast<Byte>(s[3 * x + 1] - ((s[3 * x - 2] + a[3 * x + 1]) >> 1));
        d[3 * x + 2] = static_cast<Byte>(s[3 * x] - ((s[3 * x - 3] + a[3 * x]) >> 1));
    }
}

// The one of the left (l), upper (u) and upper-left (ul) bytes nearest to l + u - ul, written
// without branches so that the loop vectorises.
inline int Paeth(int l, int u, int ul) {
    const int pl = std::abs(u - ul), pu = std::abs(l - ul), pul = std::abs(l + u - 2 * ul);
    const int notLeft = pl > pu || pl > pul;
    const int upper = pu <= pul ? u : ul;
    return notLeft ? upper : l;
}

VUVEZA_VECTOR_CLONES
void PaethFilter(const Byte* __restrict s, const Byte* __restrict a, Byte* __restrict d,
                 int width) {
    for (int c = 0; c < 3; ++c)
        d[c] = static_cast<Byte>(s[2 - c] - Paeth(0, a[2 - c], 0));
    for (int x = 1; x < width; ++x) {
        d[3 * x] =
            static_cast<Byte>(s[3 * x + 2] - Paeth(s[3 * x - 1], a[3 * x + 2], a[3 * x - 1]));
        d[3 * x + 1] =
            static_cast<Byte>(s[3 * x + 1] - Paeth(s[3 * x - 2], a[3 * x + 1], a[3 * x - 2]));
        d[3 * x + 2] = static_cast<Byte>(s[3 * x] - Paeth(s[3 * x - 3], a[3 * x], a[3 * x - 3]));
    }
}

using FilterFunction = void (*)(const Byte*, const Byte*, Byte*, int);
// In the order of PNG's filter type bytes.
constexpr std::array<FilterFunction, 5> kFilters{NoFilter, SubFilter, UpFilter, AverageFilter,
                                                 PaethFilter};

// The sum libpng minimises when it chooses a filter: every byte as a signed distance from 0.
VUVEZA_VECTOR_CLONES
long Cost(const Byte* bytes, std::size_t count) {
    long sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

} // namespace

std::optional<PngFilter> PngFilterNamed(const std::string& name) {
    static constexpr std::array<const char*, 6> kNames{"none", "sub", "up", "avg", "paeth", "all"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i])
            return static_cast<PngFilter>(i);
    return std::nullopt;
}

void WriteScanline(const ViewImage& view, int y, PngFilter filter, std::uint8_t* out) {
    const Byte* row = view.pixels + static_cast<std::size_t>(y) * view.stride;
    const Byte* above = y > 0 ? row - view.stride : zeroRow;
    std::size_t chosen = static_cast<std::size_t>(filter);
    if (filter == PngFilter::Adaptive) {
        long cheapest = 0;
        for (std::size_t candidate = 0; candidate < kFilters.size(); ++candidate) {
            kFilters[candidate](row, above, out + 1, view.width);
            const long cost = Cost(out + 1, 3 * static_cast<std::size_t>(view.width));
            if (candidate == 0 || cost < cheapest) {
                cheapest = cost;
                chosen = candidate;
            }
        }
    }
    out[0] = static_cast<Byte>(chosen);
    kFilters[chosen](row, above, out + 1, view.width);
}

} // namespace vuveza::host
