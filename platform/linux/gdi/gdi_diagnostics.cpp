// Looking into shaping results and emptying the caches, for tests and benchmarks.
#include "platform/linux/gdi_diagnostics.h"

#include "gdi_objects.h"

namespace vuveza::gdi {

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

void FlushFontCaches() {
    const auto lock = Lock();
    ForgetRealisedFontsOfHandles();
    FlushRealisedFonts();
    FlushOutlineCaches();
    FlushResolvedFaces();
}

} // namespace vuveza::gdi
