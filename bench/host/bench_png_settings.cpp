// The PNG encoder settings of vuveza-overlay, measured: zlib level x row filter on the picture a
// batch writes (CT_small scaled to 512 x 512). The counter "bytes" is the file size, so time and
// size can be weighed together.
#include "host/dicom/DicomReadingFunctions.h"
#include "host/output/PngWriter.h"
#include "vuveza/test/ScratchDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

const char* kSample = VUVEZA_PYDICOM_DATA "/test_files/CT_small.dcm";

// The picture is rendered once, on the first call, which EncodePng makes before its timed loop. If
// reading fails, RenderImage is not called. Either failure leaves width 0 as the only sign, and
// the text in reason is dropped.
const vuveza::host::ViewImage& Picture() {
    static vuveza::host::ViewBuffer buffer(512, 512);
    static const vuveza::host::ViewImage view = [] {
        vuveza::host::PrepareDicomReading();
        std::string reason;
        auto input = vuveza::host::ReadDicom(kSample, &reason, 1);
        vuveza::host::ViewImage image = buffer.View();
        std::optional<vuveza::host::Window> window;
        if (!input || !vuveza::host::RenderImage(*input, 1, {}, vuveza::host::FilterRequest::Auto,
                                                 image, &window, &reason))
            image.width = 0;
        return image;
    }();
    return view;
}

void EncodePng(benchmark::State& state) {
    const char* filters[] = {"none", "sub", "up", "avg", "paeth", "all"};
    vuveza::host::PngSettings settings;
    settings.level = static_cast<int>(state.range(0));
    // The second argument is an index into the names above, so reordering them would change what
    // the registered runs measure: 4 selects "paeth".
    settings.filter = filters[state.range(1)];
    if (Picture().width == 0) {
        state.SkipWithError("CT_small.dcm (python3-pydicom) is needed");
        return;
    }
    // The folder must outlive both the loop and the size query. Each pass writes the same path, so
    // the time includes file output as well as encoding, and "bytes" is the size of the last file
    // written.
    const vuveza::test::ScratchDirectory folder("bench-png");
    const std::string path = (folder.Path() / "encoded.png").string();
    std::string reason;
    for (auto _ : state)
        if (!vuveza::host::WritePng(Picture(), path, settings, &reason))
            state.SkipWithError(reason.c_str());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.SetLabel(std::string("level ") + std::to_string(settings.level) + ", " + settings.filter);
}
// Six levels times five filters make 30 runs. Index 3, "avg", is not among them.
BENCHMARK(EncodePng)
    ->ArgsProduct({{0, 1, 2, 3, 6, 9}, {0, 1, 2, 4, 5}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
