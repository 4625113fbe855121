// Font fitting and relayout on an attached info screen with 25 notes, on the deterministic
// test face: every font step measures every note and replaces its two display notes.
#include "gdi/GdiText.h"
#include "overlay/FontFitting.h"
#include "overlay/TanVisualInfoScreenImpl.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

using vuveza::gdi::OwnedFont;
using Screen = ORN_image_impl::TanVisualInfoScreenImpl<>;

OwnedFont TestFont(LONG height) {
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    std::strcpy(description.lfFaceName, "VUVEZA Test Box");
    return OwnedFont(CreateFontIndirectA(&description));
}

// 25 notes over the four corners, attached. The top-left stack holds a line of 120 units,
// which fits the 640-pixel row only at height 8 (4 pixels a unit), so fitting from 20 walks
// every height down to 8.
struct Overlay {
    explicit Overlay(LONG start)
        : font(TestFont(start)),
          screen(0, 0, 640, 480, 3, 10, 10, true, 0xFFFFFF, font.Location(), nullptr) {
        screen.TopLeft->AddNote(-1).SetDescriptor(std::u16string(120, u'x').c_str());
        for (int i = 0; i < 6; ++i)
            screen.TopLeft->AddNote(-1).SetDescriptor(u"Patient: ").SetValue(u"DOE^JOHN");
        for (int i = 0; i < 6; ++i)
            screen.TopRight->AddNote(-1).SetDescriptor(u"Study: ").SetValue(u"CHEST");
        for (int i = 0; i < 6; ++i)
            screen.BottomRight->AddNote(-1).SetDescriptor(u"Series: ").SetValue(u"3");
        for (const char16_t* name : {u"Note", u"Zoom", u"PS", u"VOI", u"WC", u"WW"})
            screen.BottomLeft->AddNote(-1).SetDescriptor(name).SetDelimiter(u": ");
        screen.SetRect(0, 0, 640, 480);
        screen.Attach(list.Holder());
    }
    ~Overlay() { screen.Attach(nullptr); }

    vuveza::test::RecordingDisplayList list;
    OwnedFont font;
    Screen screen;
};

void FitFrom(benchmark::State& state, LONG start, int maxHeight) {
    Overlay overlay(start);
    OwnedFont startFont = TestFont(start);
    for (auto _ : state) {
        state.PauseTiming();
        overlay.screen.SetFont(startFont.Location());
        overlay.list.ClearCalls();
        state.ResumeTiming();
        vuveza::overlay::FitToRect(overlay.screen, 8, maxHeight, 0, 0, 640, 480);
    }
    LOGFONTA description{};
    vuveza::gdi::ReadFont(overlay.screen.GetFont(), description);
    state.counters["height"] = description.lfHeight;
    state.counters["replacements"] = static_cast<double>(overlay.list.Calls().size());
}

void BM_FitToRectFrom20To8(benchmark::State& state) {
    FitFrom(state, -20, 20);
}
BENCHMARK(BM_FitToRectFrom20To8)->Unit(benchmark::kMicrosecond);

// The configured font starts at the maximum: 100000 down to 8.
void BM_FitToRectFromMaximum100000(benchmark::State& state) {
    FitFrom(state, -100000, 100000);
}
BENCHMARK(BM_FitToRectFromMaximum100000)->Unit(benchmark::kMicrosecond);

// One viewer value changes: one measurement, two display notes, one relayout of its corner.
void BM_RelayoutAfterOneValue(benchmark::State& state) {
    Overlay overlay(-12);
    ORN_image::iVISUAL_NOTE& zoom = overlay.screen.BottomLeft->At(1);
    bool flip = false;
    for (auto _ : state) {
        zoom.SetValue(flip ? u"1.25" : u"2.5");
        flip = !flip;
        if (overlay.list.Calls().size() > 4096)
            overlay.list.ClearCalls();
    }
}
BENCHMARK(BM_RelayoutAfterOneValue)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
