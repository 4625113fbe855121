// "VUVEZA Test Box": a face synthesised in code so that layout and pixel tests know every metric
// and every inked pixel in advance, whatever fonts the machine has (the rules are in gdi.h).
#include "gdi_text_font.h"

#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace vuveza::gdi {
namespace {

constexpr char kTestFaceName[] = "VUVEZA Test Box";

class TestBoxFont final : public TextFont, public GlyphSource {
public:
    explicit TestBoxFont(int cellHeight)
        : advance_((cellHeight + 1) / 2), inkWidth_(std::max(advance_ - 1, 1)) {
        descent_ = cellHeight / 5;
        ascent_ = cellHeight - descent_;
        ink_.assign(static_cast<std::size_t>(inkWidth_) * static_cast<std::size_t>(ascent_), 0xFF);
    }

    void Shape(std::u16string_view text, ShapedLine& line) override {
        line.glyphs.clear();
        int x = 0;
        for (const char16_t unit : text) {
            if (unit == u'\r' || unit == u'\n')
                continue;
            if (unit != u' ')
                line.glyphs.push_back(
                    {this, unit, x, 0, static_cast<std::uint32_t>(&unit - text.data())});
            x += advance_;
        }
        line.width = x;
    }

    std::string Family() const override { return kTestFaceName; }
    bool IsMissingGlyph(std::uint32_t) const override { return false; }

    bool GlyphCoverage(std::uint32_t, const InkWindow&, Coverage& coverage) override {
        if (ascent_ == 0)
            return false;
        coverage = {0, ascent_, inkWidth_, ascent_, ink_.data()};
        return true;
    }

private:
    int advance_;
    int inkWidth_;
    std::vector<std::uint8_t> ink_;
};

} // namespace

bool IsTestFaceName(const char* faceName) {
    // Face names compare without regard to case, as GDI's do.
    return vuveza::platform::EqualsIgnoringAsciiCase(faceName, kTestFaceName);
}

std::shared_ptr<TextFont> MakeTestFace(const LOGFONTA& logfont) {
    const long requested = logfont.lfHeight < 0 ? -static_cast<long>(logfont.lfHeight)
                                                : static_cast<long>(logfont.lfHeight);
    const int cellHeight = requested == 0
                               ? kDefaultCellHeight
                               : static_cast<int>(std::min<long>(requested, kMaxPixelHeight));
    return std::make_shared<TestBoxFont>(cellHeight);
}

} // namespace vuveza::gdi
