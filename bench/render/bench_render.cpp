// The costs the font-fitting loop and the host's paints pay: measuring a note, making and
// dropping a font, one fitting step with warm and with cold caches, rendering a note.
#include "platform/linux/gdi_diagnostics.h"
#include "render/TgbNoteFactory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// stays terminated even when it is cut. GDI takes a negative height as the character height and a
// positive one as the cell height; the callers here pass negative ones.
LOGFONTA Description(int height, const char* face = "") {
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return description;
}

// Twenty-five notes as one corner-filled overlay shows them.
const std::vector<std::u16string>& Notes() {
    static const std::vector<std::u16string> notes = [] {
        // Besides ASCII, the list holds Latin letters with umlauts, a Japanese name and a Hebrew
        // one, so a measuring pass also meets other scripts and right-to-left text.
        std::vector<std::u16string> texts = {
            u"Patient: M\u00FCller^J\u00F6rg",
            u"ID: 0123456789",
            u"Born: 17.10.1964",
            u"Sex: M",
            u"Study: CT Abdomen",
            u"Date: 10/17/2004",
            u"Time: 14:30:05",
            u"Series: 3",
            u"Image: 42 / 120",
            u"Slice: 2.5 mm",
            u"Position: -112.5",
            u"kV: 120",
            u"mAs: 250",
            u"Institution: General",
            u"Physician: Dr. Who",
            u"Zoom: 1.25",
            u"PS: 0.7 mm",
            u"VOI: Soft tissue",
            u"WC: 40",
            u"WW: 400",
            u"Name: \u5C71\u7530^\u592A\u90CE",
            u"\u05E9\u05E8\u05D5\u05DF^\u05D3\u05D1\u05D5\u05E8\u05D4",
            u"Station: CT01",
            u"Protocol: Routine",
            u"Contrast: none"};
        return texts;
    }();
    return notes;
}

// DT_CALCRECT makes DrawTextW size the rectangle without drawing. Each rectangle starts empty, so
// its left edge is 0 and right is the width of the note. The sum gives the caller a result to
// keep, so the measuring has a use.
int MeasureAll(HDC dc) {
    int total = 0;
    for (const std::u16string& note : Notes()) {
        RECT rect;
        SetRectEmpty(&rect);
        DrawTextW(dc, AsWide(note.c_str()), static_cast<int>(note.size()), &rect, DT_CALCRECT);
        total += rect.right;
    }
    return total;
}

// The height is given as a positive number and negated here: 18 becomes lfHeight -18. The previous
// font goes back into the device context before the new one is deleted, because a GDI font must
// not be deleted while it is selected.
void FittingStep(HDC dc, int height) {
    const LOGFONTA description = Description(-height);
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ previous = SelectObject(dc, font);
    benchmark::DoNotOptimize(MeasureAll(dc));
    SelectObject(dc, previous);
    DeleteObject(font);
}

void BM_ExtentOf30CharacterNoteWarm(benchmark::State& state) {
    // The note has exactly 30 characters, the count passed to GetTextExtentPoint32W below. Change
    // both together.
    const std::u16string note = u"Patient: Mueller^Joerg 0123456";
    const LOGFONTA description = Description(-16);
    HFONT font = CreateFontIndirectA(&description);
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size;
    // The font stays selected for the whole loop and nothing flushes the caches, so font creation
    // and selection are not part of the time.
    for (auto _ : state) {
        GetTextExtentPoint32W(dc, AsWide(note.c_str()), 30, &size);
        benchmark::DoNotOptimize(size);
    }
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
}
BENCHMARK(BM_ExtentOf30CharacterNoteWarm);

// Fonts realise their face on first use, so creating one costs the same warm or cold; the cold
// price shows in the first measurement (the fitting step below).
void BM_CreateAndDeleteFont(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const LOGFONTA description = Description(-16);
    for (auto _ : state) {
        if (cold) {
            // The flush runs with the clock stopped, so only the creation and deletion that follow
            // it are timed.
            state.PauseTiming();
            vuveza::gdi::FlushFontCaches();
            state.ResumeTiming();
        }
        HFONT font = CreateFontIndirectA(&description);
        benchmark::DoNotOptimize(font);
        DeleteObject(font);
    }
}
BENCHMARK(BM_CreateAndDeleteFont)->ArgName("cold")->Arg(0)->Arg(1);

// Create the font of one height, measure 25 notes, delete it: one step of the fitting loop.
void BM_FittingStep(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    HDC dc = GetDC(nullptr);
    // An untimed first step builds the static list of notes and fills the caches for the warm run.
    // In the cold run the caches are flushed again before each timed step.
    FittingStep(dc, 18);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            vuveza::gdi::FlushFontCaches();
            state.ResumeTiming();
        }
        FittingStep(dc, 18);
    }
    ReleaseDC(nullptr, dc);
}
BENCHMARK(BM_FittingStep)->ArgName("cold")->Arg(0)->Arg(1);

void BM_RenderToBuffer300x20(benchmark::State& state) {
    const LOGFONTA description = Description(-16);
    HFONT font = CreateFontIndirectA(&description);
    std::unique_ptr<ORN_image::iNOTE, ORN_image::EntityDeleter> note(
        ORN_image::TgbNoteFactory().Create(
            font, AsWide(u"Patient: M\u00FCller^J\u00F6rg, ID 01234567890"), 150, 10));
    // The font is deleted before the note is queried or rendered, so this benchmark relies on the
    // note not needing the caller's handle once Create has returned.
    DeleteObject(font);
    state.counters["width"] = note->GetWidth();
    state.counters["height"] = note->GetHeight();
    // Rows are padded to a multiple of four bytes: a width of 301 needs 903 bytes and gets 904.
    // The buffer follows the size the note reports, not the 300x20 in the benchmark's name; the
    // two counters show the real one.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>((note->GetWidth() * 3 + 3) & ~3) *
                                     note->GetHeight());
    for (auto _ : state)
        benchmark::DoNotOptimize(note->RenderToBuffer(buffer.data(), 0));
}
BENCHMARK(BM_RenderToBuffer300x20);

} // namespace

BENCHMARK_MAIN();
