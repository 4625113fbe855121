// One line of text on outline faces: characters the face lacks go to fallback faces, FriBidi
// gives the embedding levels (the paragraph reads left to right, as DrawTextW without
// DT_RTLREADING does), runs of one level, face and script are shaped by HarfBuzz and laid out
// in visual order. Advances are whole pixels, so every later glyph sits where the measured
// width says.
#include "gdi_outline.h"

#include "platform/text.h"

#include <fribidi.h>

#include <algorithm>
#include <iterator>

namespace vuveza::gdi {
namespace {

// The code points of one line; line breaks take no place on it.
std::vector<char32_t> CodePoints(std::u16string_view text) {
    const std::u32string all = vuveza::platform::Utf16ToUtf32(text);
    std::vector<char32_t> points;
    points.reserve(all.size());
    std::copy_if(all.begin(), all.end(), std::back_inserter(points),
                 [](char32_t c) { return c != U'\r' && c != U'\n'; });
    return points;
}

bool NeedsBidi(const std::vector<char32_t>& points) {
    return std::any_of(points.begin(), points.end(), [](char32_t c) {
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        return FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type) ||
               type == FRIBIDI_TYPE_AN;
    });
}

bool AttachesToPrevious(char32_t c) {
    const hb_unicode_general_category_t category =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_FORMAT || (c >= 0xFE00 && c <= 0xFE0F);
}

struct Run {
    std::size_t start;
    std::size_t length;
    FriBidiLevel level;
    SizedFace* face;
    hb_script_t script;
};

// GDI lays these scripts out from the glyphs' own advances: no kerning and no optional
// ligatures (only the complex scripts go through OpenType layout), so a line is exactly as wide
// as GetTextExtentPoint32W says on Windows.
bool LaidOutWithoutOpenType(hb_script_t script) {
    switch (script) {
    case HB_SCRIPT_COMMON:
    case HB_SCRIPT_INHERITED:
    case HB_SCRIPT_LATIN:
    case HB_SCRIPT_GREEK:
    case HB_SCRIPT_CYRILLIC:
    case HB_SCRIPT_ARMENIAN:
    case HB_SCRIPT_GEORGIAN:
    case HB_SCRIPT_HAN:
    case HB_SCRIPT_HIRAGANA:
    case HB_SCRIPT_KATAKANA:
    case HB_SCRIPT_BOPOMOFO:
        return true;
    default:
        return false;
    }
}

constexpr hb_feature_t kNoKerningNorLigatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

hb_buffer_t* Buffer() {
    static hb_buffer_t* buffer = hb_buffer_create();
    return buffer;
}

} // namespace

OutlineFont::OutlineFont(std::shared_ptr<SizedFace> primary, int ascent, int descent, bool bold,
                         bool italic)
    : primary_(std::move(primary)), bold_(bold), italic_(italic) {
    ascent_ = ascent;
    descent_ = descent;
}

OutlineFont::~OutlineFont() {
    LetGoOfSize(std::move(primary_));
    for (auto& fallback : fallbacks_)
        LetGoOfSize(std::move(fallback));
}

SizedFace* OutlineFont::FaceFor(char32_t character) {
    if (primary_->File().HasGlyph(character))
        return primary_.get();
    const auto location = FallbackFaceFor(character, bold_, italic_);
    if (location) {
        if (FaceFile* file = OpenFaceFile(location->file, location->index)) {
            if (SizedFace* face = FallbackSize(*file))
                return face;
        }
    }
    return primary_.get(); // the primary's missing-glyph box
}

// The fallback keeps the primary's em size and synthesises what its own file lacks. The font
// holds it from its first use on, as its shaped lines point to it.
SizedFace* OutlineFont::FallbackSize(FaceFile& file) {
    for (const auto& held : fallbacks_) {
        if (&held->File() == &file)
            return held.get();
    }
    auto size = GetSizedFace(file, primary_->PixelsPerEm64(), bold_ && !file.IsBold(),
                             italic_ && !file.IsItalic());
    if (size == nullptr)
        return nullptr;
    return fallbacks_.emplace_back(std::move(size)).get();
}

void OutlineFont::Shape(std::u16string_view text, ShapedLine& line) {
    line.glyphs.clear();
    line.width = 0;
    const std::vector<char32_t> points = CodePoints(text);
    const std::size_t count = points.size();
    if (count == 0)
        return;

    std::vector<FriBidiLevel> levels(count, 0);
    if (NeedsBidi(points)) {
        std::vector<FriBidiCharType> types(count);
        std::vector<FriBidiBracketType> brackets(count);
        const auto* string = reinterpret_cast<const FriBidiChar*>(points.data());
        const auto length = static_cast<FriBidiStrIndex>(count);
        fribidi_get_bidi_types(string, length, types.data());
        fribidi_get_bracket_types(string, length, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_LTR;
        if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                                levels.data()) == 0)
            std::fill(levels.begin(), levels.end(), 0);
    }

    // Faces and scripts per character; marks and format characters stay with their base.
    std::vector<SizedFace*> faces(count);
    std::vector<hb_script_t> scripts(count);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t c = points[i];
        if (i > 0 && AttachesToPrevious(c) &&
            (faces[i - 1]->File().HasGlyph(c) || !primary_->File().HasGlyph(c)))
            faces[i] = faces[i - 1];
        else
            faces[i] = FaceFor(c);
        scripts[i] = hb_unicode_script(unicode, c);
    }
    auto isNeutral = [](hb_script_t s) {
        return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
    };
    hb_script_t carried = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < count; ++i) {
        if (!isNeutral(scripts[i])) {
            carried = scripts[i];
            break;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (isNeutral(scripts[i]))
            scripts[i] = carried;
        else
            carried = scripts[i];
    }

    std::vector<Run> runs;
    for (std::size_t i = 0; i < count; ++i) {
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().face == faces[i] &&
            runs.back().script == scripts[i])
            ++runs.back().length;
        else
            runs.push_back({i, 1, levels[i], faces[i], scripts[i]});
    }

    // Visual order: from the highest level down to the lowest odd one, reverse every
    // sequence of runs at that level or above.
    FriBidiLevel highest = 0;
    FriBidiLevel lowestOdd = 127;
    for (const Run& run : runs) {
        highest = std::max(highest, run.level);
        if (run.level % 2 == 1)
            lowestOdd = std::min(lowestOdd, run.level);
    }
    for (FriBidiLevel level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < runs.size() && runs[end].level >= level)
                ++end;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }

    hb_buffer_t* buffer = Buffer();
    int pen = 0;
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(points.data()),
                            static_cast<int>(count), static_cast<unsigned>(run.start),
                            static_cast<int>(run.length));
        hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, run.script);
        hb_buffer_set_language(buffer, hb_language_get_default());
        const bool plain = LaidOutWithoutOpenType(run.script);
        hb_shape(run.face->ShapingFont(), buffer, plain ? kNoKerningNorLigatures : nullptr,
                 plain ? static_cast<unsigned>(std::size(kNoKerningNorLigatures)) : 0);
        unsigned glyphCount = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &glyphCount);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
        for (unsigned g = 0; g < glyphCount; ++g) {
            const int xOffset = (positions[g].x_offset + 32) >> 6;
            const int yOffset = (positions[g].y_offset + 32) >> 6;
            line.glyphs.push_back(
                {run.face, infos[g].codepoint, pen + xOffset, -yOffset, infos[g].cluster});
            int advance = (positions[g].x_advance + 32) >> 6;
            if (advance > 0)
                advance += run.face->BoldExtraAdvance();
            pen += advance;
        }
    }
    line.width = std::max(pen, 0);
}

} // namespace vuveza::gdi
