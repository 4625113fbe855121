// What a viewer pays per image while the user scrolls a series: Initialize from the cached
// configuration and the image's data set, Attach, and draw every display note into a 512 x 512
// DIB. Against it, two floors: a plain FreeType + HarfBuzz loop that measures the same lines at
// three heights and draws them with shadows from a warm glyph cache, and the fair floor
// (FairFloor.h), which does only what the overlay must. The fair comparison runs over 1,000 data
// sets with different texts (VariedSeries.h), so neither side sees one data set repeated.
#include "host/dataset/HostDataSetBuilder.h"
#include "platform/component_library.h"
#include "support/FairFloor.h"
#include "support/VariedSeries.h"
#include "vuveza/IniFile.h"
#include "vuveza/VisualDicomInfo.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* kFile = VUVEZA_PYDICOM_DATA "/test_files/CT_small.dcm";
const std::string kIni = VUVEZA_SOURCE_DIR "/config/default.ini";

struct Series {
    std::unique_ptr<vuveza::platform::ComponentLibrary> library;
    std::unique_ptr<vuveza::host::HostDataSet> dataSet;
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;

    Series() {
        std::string error;
        library = vuveza::platform::ComponentLibrary::Open(VUVEZA_COMPONENT_PATH, &error);
        dataSet = vuveza::host::LoadHostDataSet(kFile, &error);
        if (!library || !dataSet) {
            std::fprintf(stderr, "bench_reinitialise: %s\n", error.c_str());
            std::exit(1);
        }
        IClassFactory* factory = nullptr;
        library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory));
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1, reinterpret_cast<void**>(&info));
        factory->Release();
    }
    ~Series() { info->Release(); }

    bool Initialize() {
        return info->Initialize(0, 0, 512, 512, kIni.c_str(), dataSet->InitializeArgument());
    }

    // The texts the overlay shows, for the floor to draw the same.
    std::vector<std::u16string> Lines() {
        Initialize();
        std::vector<std::u16string> lines;
        auto add = [&](const WCHAR* text) {
            if (text != nullptr)
                lines.emplace_back(AsU16(text));
        };
        for (int i = 0; i < info->GetCountTLC(); ++i)
            add(info->GetNoteTextTLC(i));
        for (int i = 0; i < info->GetCountTRC(); ++i)
            add(info->GetNoteTextTRC(i));
        for (int i = 0; i < info->GetCountBRC(); ++i)
            add(info->GetNoteTextBRC(i));
        for (int i = 0; i < info->GetCountBLC(); ++i)
            add(info->GetNoteTextBLC(i));
        for (const char16_t* viewer :
             {u"Zoom: 400%", u"PS: ", u"VOI: ", u"WC: 136.00", u"WW: 2064.00"})
            lines.emplace_back(viewer);
        return lines;
    }
};

Series& TheSeries() {
    static Series series;
    return series;
}

void BM_ReinitialiseAttachFitDraw(benchmark::State& state) {
    Series& series = TheSeries();
    vuveza::test::Canvas dib(512, 512, 0);
    const RECT view{0, 0, 512, 512};
    series.Initialize(); // the configuration is cached from here on, as in a running viewer
    for (auto _ : state) {
        vuveza::test::RecordingDisplayList list;
        series.Initialize();
        series.info->Attach(list.Holder());
        for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities())
            entity->DrawClipped(dib.dc(), view, 0);
        series.info->Detach();
        benchmark::DoNotOptimize(list.Entities().size());
    }
}
BENCHMARK(BM_ReinitialiseAttachFitDraw)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor: FreeType + HarfBuzz with a warm glyph cache, no component, no GDI.
class Floor {
public:
    Floor() {
        FT_Init_FreeType(&library_);
        face_ = vuveza::bench::OpenMatchedFace(library_, "Arial");
        buffer_ = hb_buffer_create();
        pixels_.resize(512 * 512 * 3);
    }
    ~Floor() {
        hb_buffer_destroy(buffer_);
        for (auto& [height, font] : fonts_)
            hb_font_destroy(font);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    // Shapes a line at a pixel height and returns its advance width.
    int Measure(const std::u16string& line, int height) {
        Shape(line, height);
        unsigned count = 0;
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        int width = 0;
        for (unsigned i = 0; i < count; ++i)
            width += positions[i].x_advance;
        return width / 64;
    }

    void Draw(const std::u16string& line, int height, int x, int y, std::uint8_t grey) {
        Shape(line, height);
        unsigned count = 0;
        const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        int penX = x * 64;
        for (unsigned i = 0; i < count; ++i) {
            const Glyph& glyph = GlyphOf(glyphs[i].codepoint, height);
            Blend(glyph, (penX + positions[i].x_offset) / 64 + glyph.left, y + height - glyph.top,
                  grey);
            penX += positions[i].x_advance;
        }
    }

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<std::uint8_t> coverage;
    };

    void Shape(const std::u16string& line, int height) {
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf16(buffer_, reinterpret_cast<const uint16_t*>(line.data()),
                            static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(FontOf(height), buffer_, nullptr, 0);
    }
    // One FreeType size object per height, so switching heights costs no size computation.
    hb_font_t* FontOf(int height) {
        auto found = fonts_.find(height);
        if (found != fonts_.end()) {
            FT_Activate_Size(sizes_[height]);
            return found->second;
        }
        FT_Size size = nullptr;
        FT_New_Size(face_, &size);
        FT_Activate_Size(size);
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(height));
        sizes_[height] = size;
        return fonts_[height] = hb_ft_font_create_referenced(face_);
    }
    const Glyph& GlyphOf(unsigned index, int height) {
        Glyph& glyph = glyphs_[{index, height}];
        if (glyph.coverage.empty() && glyph.width == 0) {
            FT_Activate_Size(sizes_[height]);
            FT_Load_Glyph(face_, index, FT_LOAD_RENDER);
            const FT_Bitmap& bitmap = face_->glyph->bitmap;
            glyph.left = face_->glyph->bitmap_left;
            glyph.top = face_->glyph->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            for (unsigned row = 0; row < bitmap.rows; ++row)
                glyph.coverage.insert(glyph.coverage.end(), bitmap.buffer + row * bitmap.pitch,
                                      bitmap.buffer + row * bitmap.pitch + bitmap.width);
        }
        return glyph;
    }
    void Blend(const Glyph& glyph, int x, int y, std::uint8_t grey) {
        for (int row = 0; row < glyph.rows; ++row) {
            if (y + row < 0 || y + row >= 512)
                continue;
            for (int column = 0; column < glyph.width; ++column) {
                if (x + column < 0 || x + column >= 512)
                    continue;
                const unsigned a = glyph.coverage[row * glyph.width + column];
                std::uint8_t* p = &pixels_[((y + row) * 512 + x + column) * 3];
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>((p[c] * (255 - a) + grey * a) / 255);
            }
        }
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::map<int, hb_font_t*> fonts_;
    std::map<int, FT_Size> sizes_;
    std::map<std::pair<unsigned, int>, Glyph> glyphs_;
    std::vector<std::uint8_t> pixels_;
};

void BM_FreeTypeHarfBuzzFloor(benchmark::State& state) {
    const std::vector<std::u16string> lines = TheSeries().Lines();
    Floor floor;
    auto pass = [&] {
        for (int height : {20, 19, 18})
            for (const auto& line : lines)
                benchmark::DoNotOptimize(floor.Measure(line, height));
        int y = 0;
        for (const auto& line : lines) {
            floor.Draw(line, 18, 1, y + 1, 0);
            floor.Draw(line, 18, 0, y, 255);
            y = (y + 20) % 490;
        }
    };
    pass(); // warm the glyph cache
    for (auto _ : state)
        pass();
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_FreeTypeHarfBuzzFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);

vuveza::bench::VariedSeries& TheVariedSeries() {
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
    for (const char16_t* viewer : {u"Zoom: ", u"PS: ", u"VOI: ", u"WC: ", u"WW: "})
        shown.lines.push_back({viewer, Corner::BottomLeft});
    return shown;
}

// The shadow default.ini asks for, so that the floor draws what the component draws.
vuveza::bench::ShadowStyle ConfiguredShadow() {
    std::ifstream file(kIni, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const auto ini = vuveza::IniFile::Parse(text.str());
    return vuveza::IniFile::Unquote(ini.ReadString("General", "ShadowStyle", "drop")) == "outline"
               ? vuveza::bench::ShadowStyle::Outline
               : vuveza::bench::ShadowStyle::Drop;
}

void BM_FairFloor_1000Texts(benchmark::State& state) {
    Series& series = TheSeries();
    auto& varied = TheVariedSeries();
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < varied.size(); ++i)
        shown.push_back(ShownFor(*series.info, varied[i].InitializeArgument()));
    vuveza::bench::FairFloor floor("Arial", ConfiguredShadow());
    std::vector<std::uint8_t> pixels(512 * 512 * 3);
    const vuveza::bench::Picture picture{pixels.data(), 512, 512, 512 * 3};
    for (const Shown& one : shown) // every line shaped and every glyph rendered once
        floor.Draw(one.lines, one.height, picture);
    std::size_t next = 0;
    for (auto _ : state) {
        floor.Draw(shown[next].lines, shown[next].height, picture);
        next = (next + 1) % shown.size();
    }
    state.counters["lines"] = static_cast<double>(shown.front().lines.size());
    state.counters["height"] = shown.front().height;
    state.counters["outline"] = ConfiguredShadow() == vuveza::bench::ShadowStyle::Outline;
}
BENCHMARK(BM_FairFloor_1000Texts)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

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
    const long before = ResidentKiB();
    for (auto _ : state) {
        series.Initialize();
        series.info->Uninitialize();
    }
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_after_KiB"] = static_cast<double>(ResidentKiB());
}
BENCHMARK(BM_InitializeUninitializeMemory)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
