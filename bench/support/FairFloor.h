// The least work that puts the overlay's lines on a picture, to measure the component against:
// FreeType + HarfBuzz with no component and no GDI, every line shaped once at the height the
// component ends at and kept across images, every glyph rendered once, and a blend that skips the
// pixels a glyph does not cover. Each line is drawn twice, its black shadow one pixel down and
// right, then the text in white, stacked in its corner as the component stacks it. Measure
// shapes a line afresh, as a fitting that keeps no shapes would at each height it tries.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <hb-ft.h>
#include <hb.h>

#include "vuveza/Corner.h"
#include "vuveza/ShadowStyle.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vuveza::bench {

// The corners and shadow styles of the component's configuration.
using config::Corner;
using config::ShadowStyle;

struct OverlayLine {
    std::u16string text;
    Corner corner;
};

// A 24-bit picture to draw on, rows top-down.
struct Picture {
    std::uint8_t* pixels;
    int width, height;
    // Bytes from one row to the next, which may exceed 3 * width when rows are padded.
    std::size_t stride;
};

// The face fontconfig matches to a family name, opened in `library`.
inline FT_Face OpenMatchedFace(FT_Library library, const char* family) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    // The path still belongs to `match`, so the pattern may be destroyed only after FT_New_Face
    // has used it.
    FcPatternGetString(match, FC_FILE, 0, &file);
    FT_Face face = nullptr;
    FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return face;
}

class FairFloor {
public:
    static constexpr int kGap = 2; // pixels between two lines of a corner

    FairFloor(const char* family, ShadowStyle shadow) {
        if (shadow == ShadowStyle::Drop)
            shadowOffsets_ = {{1, 1}};
        else
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        shadowOffsets_.push_back({dx, dy});
        FT_Init_FreeType(&library_);
        face_ = OpenMatchedFace(library_, family);
        buffer_ = hb_buffer_create();
    }
    // The fonts hold references to the face, and the face needs its library, so they are released
    // in that order.
    ~FairFloor() {
        hb_buffer_destroy(buffer_);
        for (auto& [height, font] : fonts_)
            hb_font_destroy(font);
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FairFloor(const FairFloor&) = delete;
    FairFloor& operator=(const FairFloor&) = delete;

    // The line's advance width at a pixel height, shaped afresh.
    int Measure(const std::u16string& text, int height) {
        Shape(text, height);
        unsigned count = 0;
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        int pen = 0;
        for (unsigned i = 0; i < count; ++i)
            pen += positions[i].x_advance;
        return pen / 64;
    }

    // Lines stack in the order given: from the top edge down in the top corners, from the bottom
    // edge up in the bottom ones, so the first line of a bottom corner is its lowest.
    void Draw(const std::vector<OverlayLine>& lines, int height, const Picture& picture) {
        int stacked[4] = {};
        const int pitch = height + kGap;
        for (const OverlayLine& line : lines) {
            const Shaped& shaped = ShapeOnce(line.text, height);
            int& row = stacked[static_cast<int>(line.corner)];
            const bool right =
                line.corner == Corner::TopRight || line.corner == Corner::BottomRight;
            const bool bottom =
                line.corner == Corner::BottomLeft || line.corner == Corner::BottomRight;
            const int x = right ? picture.width - 1 - shaped.width : 0;
            // With height 16 the pitch is 18: top lines start at 0, 18, 36; in a picture 480 high,
            // bottom lines start at 461, then 443. The bottom case counts its row before use, to
            // leave room for the line itself.
            const int y = bottom ? picture.height - 1 - pitch * (++row) : pitch * row++;
            // All shadow copies come before the text, or they would darken the white glyphs.
            for (const auto& [dx, dy] : shadowOffsets_)
                DrawShaped(shaped, x + 1 + dx, y + 1 + dy, 0, picture);
            DrawShaped(shaped, x + 1, y + 1, 255, picture);
        }
    }

private:
    struct Glyph {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<std::uint8_t> coverage;
    };
    struct Placed {
        // Points into glyphs_, whose map nodes stay in place as it grows; erasing an entry there
        // would leave this dangling.
        const Glyph* glyph;
        int x; // pen position from the line's start, in pixels
    };
    struct Shaped {
        std::vector<Placed> glyphs;
        int width = 0;
        int ascent = 0;
    };

    void Shape(const std::u16string& text, int height) {
        hb_font_t* font = FontOf(height);
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf16(buffer_, reinterpret_cast<const uint16_t*>(text.data()),
                            static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font, buffer_, nullptr, 0);
    }

    const Shaped& ShapeOnce(const std::u16string& text, int height) {
        auto& shapes = shapes_[height];
        if (auto found = shapes.find(text); found != shapes.end())
            return found->second;
        Shape(text, height);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        Shaped shaped;
        shaped.ascent = static_cast<int>(face_->size->metrics.ascender / 64);
        int pen = 0;
        for (unsigned i = 0; i < count; ++i) {
            shaped.glyphs.push_back(
                {&GlyphOf(infos[i].codepoint, height), (pen + positions[i].x_offset) / 64});
            pen += positions[i].x_advance;
        }
        shaped.width = pen / 64;
        return shapes.emplace(text, std::move(shaped)).first->second;
    }

    // One FreeType size object per height, so switching heights computes no size.
    hb_font_t* FontOf(int height) {
        if (auto found = fonts_.find(height); found != fonts_.end()) {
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
        auto [at, made] = glyphs_.try_emplace({index, height});
        Glyph& glyph = at->second;
        if (made) {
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

    void DrawShaped(const Shaped& shaped, int x, int y, std::uint8_t grey, const Picture& picture) {
        // `top` counts upwards from the baseline, which lies `ascent` below y: with y 1, ascent 15
        // and top 12 the glyph's first row is 4.
        for (const Placed& placed : shaped.glyphs)
            Blend(*placed.glyph, x + placed.x + placed.glyph->left,
                  y + shaped.ascent - placed.glyph->top, grey, picture);
    }

    // Clips by row and by pixel, so glyphs may hang over any edge, as the shadow of a
    // right-aligned line can.
    static void Blend(const Glyph& glyph, int x, int y, std::uint8_t grey, const Picture& picture) {
        for (int row = 0; row < glyph.rows; ++row) {
            if (y + row < 0 || y + row >= picture.height)
                continue;
            const std::uint8_t* coverage =
                &glyph.coverage[static_cast<std::size_t>(row) * glyph.width];
            std::uint8_t* line =
                picture.pixels + static_cast<std::size_t>(y + row) * picture.stride;
            for (int column = 0; column < glyph.width; ++column) {
                const unsigned a = coverage[column];
                if (a == 0 || x + column < 0 || x + column >= picture.width)
                    continue;
                std::uint8_t* pixel = line + 3 * (x + column);
                // Adding 127 rounds to nearest: pixel 100, grey 255 and coverage 128 give 45467 /
                // 255 = 178. Full coverage gives exactly `grey`.
                for (int c = 0; c < 3; ++c)
                    pixel[c] =
                        static_cast<std::uint8_t>((pixel[c] * (255 - a) + grey * a + 127) / 255);
            }
        }
    }

    std::vector<std::pair<int, int>> shadowOffsets_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::map<int, hb_font_t*> fonts_;
    std::map<int, FT_Size> sizes_;
    std::map<int, std::unordered_map<std::u16string, Shaped>> shapes_;
    std::map<std::pair<unsigned, int>, Glyph> glyphs_;
};

} // namespace vuveza::bench
