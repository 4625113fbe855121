// Outline faces behind the GDI stand-in: where a face lives (fontconfig), the face file opened
// once (FreeType + HarfBuzz), and the face at one size with its glyph cache. Internal to the
// platform library; callers hold the GDI lock. Face files live as long as the process (there are
// few); a size belongs to the fonts that use it and, for a while, to the size cache.
#pragma once

#include "gdi_text_font.h"
#include "platform/linux/gdi_diagnostics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vuveza::gdi {

struct FaceLocation {
    std::string file;
    int index = 0;
};

// The face for a LOGFONTA face name: empty means DejaVu Sans, the three classic Windows faces
// map to their metric-compatible Liberation faces, anything else is what fontconfig substitutes.
std::optional<FaceLocation> ResolveFace(const char* faceName, bool bold, bool italic);
// A face that has the character, for text the requested face lacks.
std::optional<FaceLocation> FallbackFaceFor(char32_t character, bool bold, bool italic);
// Starts fontconfig, once: it reads the user's configuration (some hundred XML files, most of a
// process's first font). Called before the handle table's lock is taken, so the first font of
// one thread does not hold up the GDI calls of the others.
void StartFontconfig();

class FaceFile {
public:
    FaceFile(FT_Face face, hb_face_t* shapingFace);
    FaceFile(const FaceFile&) = delete;
    FaceFile& operator=(const FaceFile&) = delete;
    ~FaceFile();

    bool HasGlyph(char32_t character) const { return FT_Get_Char_Index(face_, character) != 0; }
    FT_Face Face() const { return face_; }
    hb_face_t* ShapingFace() const { return shapingFace_; }
    int UnitsPerEm() const { return unitsPerEm_; }
    // GDI's line metrics come from the OS/2 Windows ascent and descent.
    int WinAscent() const { return winAscent_; }
    int WinDescent() const { return winDescent_; }
    // What the face itself is; a weight or slant it lacks is synthesised.
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }

private:
    FT_Face face_;
    hb_face_t* shapingFace_;
    int unitsPerEm_ = 1000;
    int winAscent_ = 800;
    int winDescent_ = 200;
    bool bold_ = false;
    bool italic_ = false;
};

FaceFile* OpenFaceFile(const std::string& file, int index);

class SizedFace final : public GlyphSource {
public:
    SizedFace(FaceFile& file, FT_Size size, hb_font_t* font, int pixelsPerEm64, bool bold,
              bool italic);
    SizedFace(const SizedFace&) = delete;
    SizedFace& operator=(const SizedFace&) = delete;
    ~SizedFace() override;

    FaceFile& File() const { return file_; }
    hb_font_t* ShapingFont() const { return font_; }
    int PixelsPerEm64() const { return pixelsPerEm64_; }
    bool Bold() const { return bold_; }
    bool Italic() const { return italic_; }
    // Synthetic bold widens every glyph that advances, as GDI's does.
    int BoldExtraAdvance() const { return boldExtra_; }
    bool GlyphCoverage(std::uint32_t id, const InkWindow& window, Coverage& coverage) override;
    std::string Family() const override;
    bool IsMissingGlyph(std::uint32_t id) const override { return id == 0; }

private:
    struct Glyph {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        int channels = 1; // as Coverage's
    };
    // False, leaving the glyph empty, when it is too large to keep and lies outside `window`.
    bool Rasterise(std::uint32_t id, const InkWindow& window, Glyph& glyph);
    FaceFile& file_;
    FT_Size size_;
    hb_font_t* font_;
    int pixelsPerEm64_;
    bool bold_;
    bool italic_;
    FT_Pos boldStrength_ = 0;
    int boldExtra_ = 0;
    std::unordered_map<std::uint32_t, Glyph> glyphs_;
    std::size_t glyphBytes_ = 0;
    Glyph uncached_;
};

// The file at an em size (26.6 pixels) and synthetic style, from the size cache; null when
// FreeType cannot size the face. Whoever points into a size holds it and hands it to LetGoOfSize
// when done: a full cache frees only sizes so handed back that nobody holds any more.
std::shared_ptr<SizedFace> GetSizedFace(FaceFile& file, int pixelsPerEm64, bool bold, bool italic);
void LetGoOfSize(std::shared_ptr<SizedFace> size);
OutlineSizeCounts SizeCacheCounts();

// A LOGFONTA realised on outline faces: the primary face at its size and the fallbacks it
// reaches for characters that face lacks, at the same em size. It holds every size its shaped
// lines point to.
class OutlineFont final : public TextFont {
public:
    OutlineFont(std::shared_ptr<SizedFace> primary, int ascent, int descent, bool bold,
                bool italic);
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;
    ~OutlineFont() override;
    void Shape(std::u16string_view text, ShapedLine& line) override;

private:
    SizedFace* FaceFor(char32_t character);
    SizedFace* FallbackSize(FaceFile& file);

    std::shared_ptr<SizedFace> primary_;
    std::vector<std::shared_ptr<SizedFace>> fallbacks_; // one per face file, few
    bool bold_;
    bool italic_;
};

} // namespace vuveza::gdi
