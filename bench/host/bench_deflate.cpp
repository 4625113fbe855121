// The deflate libraries Debian packages, on what vuveza-overlay compresses: the "up"-filtered
// scanlines of CT_small scaled to 512 x 512. zlib (what libpng uses), ISA-L's igzip and
// libdeflate, each at its levels, in the zlib wrapper PNG wants; the counter "bytes" is the size,
// so time and size can be weighed together. The scanline pass itself is measured beside them.
#include "host/dicom/DicomReadingFunctions.h"
#include "host/output/PngScanlines.h"

#include <benchmark/benchmark.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using namespace vuveza::host;

const char* kSample = VUVEZA_PYDICOM_DATA "/test_files/CT_small.dcm";

// Renders on the first call and hands out the same view afterwards. The buffer is static as well,
// so the storage the view was taken from lives as long as the view. A failed read or render is
// remembered as width 0, which NeedsSample tests before a benchmark uses the picture.
const ViewImage& Picture() {
    static ViewBuffer buffer(512, 512);
    static const ViewImage view = [] {
        PrepareDicomReading();
        std::string reason;
        auto input = ReadDicom(kSample, &reason, 1);
        ViewImage image = buffer.View();
        std::optional<Window> window;
        if (!input ||
            !RenderImage(*input, 1, {}, vuveza::host::FilterRequest::Auto, image, &window, &reason))
            image.width = 0;
        return image;
    }();
    return view;
}

// Lays the filtered rows end to end: row y starts at ScanlineBytes(width) * y, with no gap between
// rows. That gives the compressors one contiguous input.
std::vector<std::uint8_t> Scanlines(const ViewImage& view, PngFilter filter) {
    std::vector<std::uint8_t> lines(ScanlineBytes(view.width) * view.height);
    for (int y = 0; y < view.height; ++y)
        WriteScanline(view, y, filter, lines.data() + ScanlineBytes(view.width) * y);
    return lines;
}

// Filtered once and shared, so the libraries compress identical bytes. The compressors fetch it
// before their timed loops and only after NeedsSample has passed, because whatever the first call
// produces is kept for the whole run.
const std::vector<std::uint8_t>& UpScanlines() {
    static const std::vector<std::uint8_t> lines = Scanlines(Picture(), PngFilter::Up);
    return lines;
}

// The first call also renders the picture, which keeps that cost out of the timed loops. On false
// the run is already marked as skipped, and the caller must return at once.
bool NeedsSample(benchmark::State& state) {
    if (Picture().width != 0)
        return true;
    state.SkipWithError("CT_small.dcm (python3-pydicom) is needed");
    return false;
}

void BM_Scanlines(benchmark::State& state) {
    if (!NeedsSample(state))
        return;
    // The argument is cast straight to the enum, so the DenseRange(0, 5) below has to stay in step
    // with the values of PngFilter.
    const auto filter = static_cast<PngFilter>(state.range(0));
    std::vector<std::uint8_t> lines(ScanlineBytes(Picture().width) * Picture().height);
    for (auto _ : state) {
        for (int y = 0; y < Picture().height; ++y)
            WriteScanline(Picture(), y, filter, lines.data() + ScanlineBytes(Picture().width) * y);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_Scanlines)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_Zlib(benchmark::State& state) {
    if (!NeedsSample(state))
        return;
    const auto& in = UpScanlines();
    // compressBound gives zlib's worst case for this input length, so compress2 cannot run out of
    // room.
    std::vector<Bytef> out(compressBound(in.size()));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 reads size as the room available and overwrites it with the compressed length.
        // Without the reset, the second pass would be offered only as much room as the first
        // result took.
        size = out.size();
        compress2(out.data(), &size, in.data(), in.size(), static_cast<int>(state.range(0)));
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Zlib)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_Igzip(benchmark::State& state) {
    if (!NeedsSample(state))
        return;
    const auto& in = UpScanlines();
    // The stream is finished in a single call, so the output must fit at once. An input of 8,000
    // bytes would get 8,000 + 1,000 + 1,024 = 10,024.
    std::vector<std::uint8_t> out(in.size() + in.size() / 8 + 1024);
    // Sized for level 3, the highest level run, so the same buffer serves the lower levels too.
    std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL3_DEFAULT);
    isal_zstream stream;
    for (auto _ : state) {
        // Init resets the stream, including its counters and options, so it has to come before the
        // fields set below and be repeated for each pass.
        isal_deflate_init(&stream);
        stream.level = static_cast<std::uint32_t>(state.range(0));
        stream.level_buf = levelBuffer.data();
        stream.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
        stream.gzip_flag = IGZIP_ZLIB;
        stream.end_of_stream = 1;
        // The igzip field is not const-qualified, but the library only reads its input, so the
        // shared scanlines stay unchanged.
        stream.next_in = const_cast<std::uint8_t*>(in.data());
        stream.avail_in = static_cast<std::uint32_t>(in.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<std::uint32_t>(out.size());
        // COMP_OK alone only says that no error occurred. ZSTATE_END shows that the whole stream,
        // trailer included, reached the output.
        if (isal_deflate(&stream) != COMP_OK || stream.internal_state.state != ZSTATE_END)
            state.SkipWithError("igzip failed");
    }
    // Since init zeroes total_out, this is the size from the last pass, not a sum over all of
    // them.
    state.counters["bytes"] = static_cast<double>(stream.total_out);
}
BENCHMARK(BM_Igzip)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_Libdeflate(benchmark::State& state) {
    if (!NeedsSample(state))
        return;
    const auto& in = UpScanlines();
    // Allocated once and reused by every pass, so set-up is not timed. The bound below is asked of
    // this compressor, and it is freed only after the loop.
    libdeflate_compressor* compressor =
        libdeflate_alloc_compressor(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> out(libdeflate_zlib_compress_bound(compressor, in.size()));
    std::size_t size = 0;
    for (auto _ : state)
        size = libdeflate_zlib_compress(compressor, in.data(), in.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    state.counters["bytes"] = static_cast<double>(size);
}
// Level 12 is libdeflate's highest; zlib's scale ends at 9, so equal numbers do not mean equal
// effort across the libraries.
BENCHMARK(BM_Libdeflate)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Arg(9)
    ->Arg(12)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
