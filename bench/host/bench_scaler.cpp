// Fitting a rendered frame into the view (ImageScaler): the batch's case (a 128 x 128 CT
// enlarged to 512 x 512), a 4096 x 4096 frame shrunk to 512 x 512 by the area filter, and colour.
#include "host/image/ImageScaler.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using vuveza::host::ScalePicture;

void BM_ScalePicture(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0)), shown = static_cast<int>(state.range(1));
    const int channels = static_cast<int>(state.range(2));
    std::vector<std::uint8_t> source(static_cast<std::size_t>(side) * side * channels);
    std::mt19937 random(1);
    for (auto& byte : source)
        byte = static_cast<std::uint8_t>(random());
    const int stride = (shown * 3 + 3) & ~3;
    std::vector<std::uint8_t> view(static_cast<std::size_t>(stride) * shown);
    for (auto _ : state) {
        ScalePicture({source.data(), side, side, channels}, {view.data(), stride, shown, shown});
        benchmark::DoNotOptimize(view.data());
    }
}
BENCHMARK(BM_ScalePicture)
    ->Args({128, 512, 1})
    ->Args({4096, 512, 1})
    ->Args({512, 300, 3})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
