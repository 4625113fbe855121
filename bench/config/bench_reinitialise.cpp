// What a viewer pays per image while the user scrolls a series: Initialize from the cached
// configuration and the image's data set, Attach, and draw every display note into a 512 x 512
// DIB. Against it, two floors of FreeType + HarfBuzz (FairFloor.h): a plain one that measures the
// same lines at three heights and draws them with shadows from warm caches, and the fair one,
// which does only what the overlay must. The fair comparison runs over 1,000 data
// sets with different texts (VariedSeries.h), so neither side sees one data set repeated.
#include "host/dataset/HostDataSetBuilder.h"
#include "platform/component_library.h"
#include "platform/text.h"
#include "support/FairFloor.h"
#include "support/VariedSeries.h"
#include "vuveza/ConfigurationPlan.h"
#include "vuveza/ViewerNotes.h"
#include "vuveza/VisualDicomInfo.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times the component's per-image cycle, two drawing floors and a memory run. The component cases
// share one lazily built Series, and so one component object, while the two 1,000-text cases also
// share one VariedSeries. A drawing pass runs Initialize, Attach, a draw of each entity the
// display list recorded, then Detach. The floors take their texts from the component before the
// timed loop and then draw into plain pixel buffers without it. Untimed passes come before the
// timed loops so that caches are already filled.
const char* kFile = VUVEZA_PYDICOM_DATA "/test_files/CT_small.dcm";
const std::string kIni = VUVEZA_SOURCE_DIR "/config/default.ini";

struct Series {
    std::unique_ptr<vuveza::platform::ComponentLibrary> library;
    std::unique_ptr<vuveza::host::HostDataSet> dataSet;
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;

    // Either failure ends the process, because the benchmarks use library, dataSet and info
    // without checking them again.
    Series() {
        std::string error;
        library = vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error);
        dataSet = vuveza::host::LoadHostDataSet(kFile, &error);
        if (!library || !dataSet) {
            std::fprintf(stderr, "bench_reinitialise: %s\n", error.c_str());
            std::exit(1);
        }
        // The factory comes straight from the opened library by class id, with no ProgID involved.
        // It serves for one CreateInstance and is released at once; info keeps its own reference
        // until the destructor.
        IClassFactory* factory = nullptr;
        library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1, reinterpret_cast<void**>(&info));
        factory->Release();
    }
    // A destructor's body runs before the members are destroyed, so info is released while library
    // is still held. Released later, the call could land in code that is already unloaded.
    ~Series() { info->Release(); }

    bool Initialize() {
        return info->Initialize(0, 0, 512, 512, kIni.c_str(), dataSet->InitializeArgument());
    }
};

Series& TheSeries() {
    // Built on the first call rather than at program start, so a run filtered to cases that don't
    // use it never opens the component.
    static Series series;
    return series;
}

// What the component shows for one data set: every line with its corner, the five viewer lines
// (without values, as the benchmark sets none) and the height the fitting ended at.
struct Shown {
    std::vector<vuveza::bench::OverlayLine> lines;
    int height = 0;
};

Shown ShownFor(ORN_image_com::IVisualDicomInfoEx1& info, void* dataSet) {
    using vuveza::bench::Corner;
    Shown shown;
    info.Initialize(0, 0, 512, 512, kIni.c_str(), dataSet);
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(info.GetFont()), sizeof font, &font);
    shown.height = std::abs(static_cast<int>(font.lfHeight));
    using Info = ORN_image_com::IVisualDicomInfoEx1;
    const auto corner = [&](int count, const WCHAR* (Info::*text)(int), Corner where) {
        for (int i = 0; i < count; ++i)
            if (const WCHAR* line = (info.*text)(i))
                shown.lines.push_back({AsU16(line), where});
    };
    corner(info.GetCountTLC(), &Info::GetNoteTextTLC, Corner::TopLeft);
    corner(info.GetCountTRC(), &Info::GetNoteTextTRC, Corner::TopRight);
    corner(info.GetCountBRC(), &Info::GetNoteTextBRC, Corner::BottomRight);
    corner(info.GetCountBLC(), &Info::GetNoteTextBLC, Corner::BottomLeft);
    // The viewer notes without values, as the series leaves them.
    for (const vuveza::config::ViewerNoteLine& viewer : vuveza::config::kViewerNotes) {
        const std::string line =
            std::string(viewer.name) + std::string(vuveza::config::kViewerNoteDelimiter);
        shown.lines.push_back({vuveza::platform::Utf8ToUtf16(line), Corner::BottomLeft});
    }
    return shown;
}

void BM_ReinitialiseAttachFitDraw(benchmark::State& state) {
    Series& series = TheSeries();
    vuveza::test::Canvas dib(512, 512, 0);
    const RECT view{0, 0, 512, 512};
    series.Initialize(); // the configuration is cached from here on, as in a running viewer
    for (auto _ : state) {
        // A new list for each pass starts empty, so entities don't pile up; building and
        // destroying it is part of the measured time.
        vuveza::test::RecordingDisplayList list;
        series.Initialize();
        series.info->Attach(list.Holder());
        for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities())
            entity->DrawClipped(dib.dc(), view, 0);
        // Detach comes before list leaves scope, because Attach was given the holder that belongs
        // to it.
        series.info->Detach();
        benchmark::DoNotOptimize(list.Entities().size());
    }
}
BENCHMARK(BM_ReinitialiseAttachFitDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The plain floor: every line measured at three heights as a fitting tries them, shaped afresh
// each time, then drawn with its shadow from warm caches.
void BM_FreeTypeHarfBuzzFloor(benchmark::State& state) {
    Series& series = TheSeries();
    const Shown shown = ShownFor(*series.info, series.dataSet->InitializeArgument());
    vuveza::bench::FairFloor floor("Arial", vuveza::bench::ShadowStyle::Drop);
    std::vector<std::uint8_t> pixels(512 * 512 * 3);
    const vuveza::bench::Picture picture{pixels.data(), 512, 512, 512 * 3};
    auto pass = [&] {
        for (int height : {shown.height + 2, shown.height + 1, shown.height})
            for (const vuveza::bench::OverlayLine& line : shown.lines)
                benchmark::DoNotOptimize(floor.Measure(line.text, height));
        floor.Draw(shown.lines, shown.height, picture);
    };
    pass(); // warm the glyph cache
    for (auto _ : state)
        pass();
    state.counters["lines"] = static_cast<double>(shown.lines.size());
}
BENCHMARK(BM_FreeTypeHarfBuzzFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

vuveza::bench::VariedSeries& TheVariedSeries() {
    // Whichever case asks first builds the 1,000 data sets, before its timed loop; the other then
    // gets the same texts.
    static vuveza::bench::VariedSeries series(kFile, 1000);
    return series;
}

void BM_ReinitialiseAttachFitDraw_1000Texts(benchmark::State& state) {
    Series& series = TheSeries();
    auto& varied = TheVariedSeries();
    vuveza::test::Canvas dib(512, 512, 0);
    const RECT view{0, 0, 512, 512};
    const auto cycle = [&](std::size_t i) {
        vuveza::test::RecordingDisplayList list;
        // Calls info directly because Series::Initialize passes its own fixed data set; the view
        // and the configuration are the same.
        series.info->Initialize(0, 0, 512, 512, kIni.c_str(), varied[i].InitializeArgument());
        series.info->Attach(list.Holder());
        for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities())
            entity->DrawClipped(dib.dc(), view, 0);
        series.info->Detach();
        benchmark::DoNotOptimize(list.Entities().size());
    };
    for (std::size_t i = 0; i < varied.size(); ++i) // every text seen once, as the floor's are
        cycle(i);
    std::size_t next = 0;
    for (auto _ : state) {
        cycle(next);
        next = (next + 1) % varied.size();
    }
    state.counters["data_sets"] = static_cast<double>(varied.size());
}
BENCHMARK(BM_ReinitialiseAttachFitDraw_1000Texts)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The shadow default.ini asks for, so that the floor draws what the component draws.
vuveza::bench::ShadowStyle ConfiguredShadow() {
    std::ifstream file(kIni, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return vuveza::config::PlanConfiguration(vuveza::config::IniFile::Parse(text.str()))
        .general.shadowStyle;
}

void BM_FairFloor_1000Texts(benchmark::State& state) {
    Series& series = TheSeries();
    auto& varied = TheVariedSeries();
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < varied.size(); ++i)
        shown.push_back(ShownFor(*series.info, varied[i].InitializeArgument()));
    vuveza::bench::FairFloor floor("Arial", ConfiguredShadow());
    std::vector<std::uint8_t> pixels(512 * 512 * 3);
    // Rows are 512 * 3 = 1536 bytes apart with no padding. The picture only points into pixels,
    // which must therefore keep its size and outlive the drawing.
    const vuveza::bench::Picture picture{pixels.data(), 512, 512, 512 * 3};
    for (const Shown& one : shown) // every line shaped and every glyph rendered once
        floor.Draw(one.lines, one.height, picture);
    std::size_t next = 0;
    for (auto _ : state) {
        floor.Draw(shown[next].lines, shown[next].height, picture);
        next = (next + 1) % shown.size();
    }
    // The lines and height counters describe the first data set only; others may differ.
    state.counters["lines"] = static_cast<double>(shown.front().lines.size());
    state.counters["height"] = shown.front().height;
    state.counters["outline"] = ConfiguredShadow() == vuveza::bench::ShadowStyle::Outline;
}
BENCHMARK(BM_FairFloor_1000Texts)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Returns the VmRSS figure of this process, or 0 when the status file can't be opened or has no
// such line. The blank in the scan pattern matches any run of tabs and spaces before the number.
long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kib = 0;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1)
            break;
    if (status != nullptr)
        std::fclose(status);
    return kib;
}

// 100,000 Initialize/Uninitialize cycles: resident memory must stay flat.
void BM_InitializeUninitializeMemory(benchmark::State& state) {
    Series& series = TheSeries();
    for (int i = 0; i < 1000; ++i) { // settle caches and the allocator first
        series.Initialize();
        series.info->Uninitialize();
    }
    // Read after the settling cycles, so the difference between the two counters comes from the
    // timed cycles alone.
    const long before = ResidentKiB();
    for (auto _ : state) {
        series.Initialize();
        series.info->Uninitialize();
    }
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_after_KiB"] = static_cast<double>(ResidentKiB());
}
// The iteration count is fixed so that the two memory figures always span the same number of
// cycles, rather than one chosen from the running time.
BENCHMARK(BM_InitializeUninitializeMemory)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
