// Looking into shaping results and the size cache, and emptying the caches, for tests and
// benchmarks.
#include "platform/linux/gdi_diagnostics.h"

#include "gdi_objects.h"
#include "gdi_outline.h"

namespace vuveza::gdi {

// Shapes the text afresh with the context's selected font and copies the result into reports that
// own their strings, so they stay usable after the lock is released. An unknown context or one
// without a usable font gives an empty list.
std::vector<GlyphReport> InspectLine(HDC dc, std::u16string_view text) {
    const auto lock = Lock();
    std::vector<GlyphReport> reports;
    DcObject* context = Lookup<DcObject>(dc);
    TextFont* font = context != nullptr ? SelectedFont(*context) : nullptr;
    if (font == nullptr)
        return reports;
    ShapedLine line;
    font->Shape(text, line);
    for (const PlacedGlyph& glyph : line.glyphs) {
        reports.push_back({glyph.cluster, glyph.source->Family(),
                           glyph.source->IsMissingGlyph(glyph.id), glyph.x});
    }
    return reports;
}

OutlineSizeCounts CountOutlineSizes() {
    const auto lock = Lock();
    return SizeCacheCounts();
}

// One lock spans all four steps, so no other locked call can refill a cache halfway. Font handles
// let go of their realised fonts first, before the caches beneath them are emptied.
void FlushFontCaches() {
    const auto lock = Lock();
    ForgetRealisedFontsOfHandles();
    FlushRealisedFonts();
    FlushOutlineCaches();
    FlushResolvedFaces();
}

} // namespace vuveza::gdi
