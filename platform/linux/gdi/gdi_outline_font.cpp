// Outline faces: each face file opened once (FreeType for glyphs, HarfBuzz for shaping), each
// size of it shared by the fonts that use it and kept a while in a bounded cache, and each glyph
// rasterised once per size.
#include "gdi_outline.h"

#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace vuveza::gdi {
namespace {

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0)
            created = nullptr;
        return created;
    }();
    return library;
}

// A size's glyph cache is dropped when it grows past this many glyphs (a text of many distinct
// CJK characters), so no input can make it grow without end.
constexpr std::size_t kMaxGlyphsPerSize = 8192;
constexpr std::size_t kMaxGlyphBytesPerSize = std::size_t{8} << 20;
constexpr std::size_t kMaxCachedGlyphBytes = std::size_t{64} << 10;
// The size cache makes room once it holds this many: a fitting loop over forty heights in a few
// faces and styles stays within it, and a host or input that walks through thousands of heights
// leaves no more sizes than this or than its fonts still hold.
constexpr std::size_t kMaxCachedSizes = 256;

int RoundedDiv(long long numerator, long long denominator) {
    return static_cast<int>((numerator + denominator / 2) / denominator);
}

} // namespace

FaceFile::FaceFile(FT_Face face, hb_face_t* shapingFace) : face_(face), shapingFace_(shapingFace) {
    unitsPerEm_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
            (os2 != nullptr && os2->version != 0xFFFF && os2->usWeightClass >= 600);
    italic_ = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent_ = os2->usWinAscent;
        winDescent_ = os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        winAscent_ = face->ascender;
        winDescent_ = -face->descender;
    } else {
        winAscent_ = unitsPerEm_ * 4 / 5;
        winDescent_ = unitsPerEm_ - winAscent_;
    }
}

FaceFile::~FaceFile() {
    hb_face_destroy(shapingFace_);
    FT_Done_Face(face_);
}

namespace {
using FileKey = std::pair<std::string, int>;
// Never destroyed: the realised fonts that use them may outlive every static destructor.
std::map<FileKey, std::unique_ptr<FaceFile>>& Files() {
    static auto* files = new std::map<FileKey, std::unique_ptr<FaceFile>>;
    return *files;
}
using SizeKey = std::tuple<FaceFile*, int, bool, bool>;
SizeKey KeyOf(const SizedFace& size) {
    return {&size.File(), size.PixelsPerEm64(), size.Bold(), size.Italic()};
}
struct CachedSize {
    std::shared_ptr<SizedFace> size;
    std::uint64_t lastAsked;
};
// Every size there is, and the ones no font holds by when they were last asked for: those the
// cache may let go of. Fonts report the sizes they let go of, so no lookup walks the cache.
struct SizeCache {
    std::map<SizeKey, CachedSize> entries;
    std::set<std::pair<std::uint64_t, SizeKey>> unheld;
    std::uint64_t clock = 0;
};
SizeCache& Sizes() {
    static auto* sizes = new SizeCache;
    return *sizes;
}
std::size_t aliveSizes = 0; // under the stand-in's one lock, as every font call

// Room for one more size in a full cache: sizes that no font holds go, those asked for longest
// ago first, until one more fits. Sizes that fonts hold stay, however many (the realised fonts
// bound them): their fonts draw with them, and a second copy of one would only repeat its glyphs.
void MakeRoomForASize(SizeCache& sizes) {
    while (sizes.entries.size() >= kMaxCachedSizes && !sizes.unheld.empty()) {
        const auto oldest = sizes.unheld.begin();
        const auto entry = sizes.entries.find(oldest->second);
        if (entry != sizes.entries.end() && entry->second.size.use_count() == 1)
            sizes.entries.erase(entry);
        sizes.unheld.erase(oldest);
    }
}
} // namespace

void FlushOutlineCaches() {
    Sizes().unheld.clear();
    Sizes().entries.clear(); // sizes first: they belong to the files
    Files().clear();
}

void LetGoOfSize(std::shared_ptr<SizedFace> size) {
    if (size.use_count() != 2) // others hold it besides the cache and this one
        return;
    SizeCache& sizes = Sizes();
    const SizeKey key = KeyOf(*size);
    if (const auto entry = sizes.entries.find(key);
        entry != sizes.entries.end() && entry->second.size == size)
        sizes.unheld.emplace(entry->second.lastAsked, key);
}

OutlineSizeCounts SizeCacheCounts() {
    return {Sizes().entries.size(), kMaxCachedSizes, aliveSizes};
}

std::string SizedFace::Family() const {
    return file_.Face()->family_name != nullptr ? file_.Face()->family_name : "";
}

FaceFile* OpenFaceFile(const std::string& file, int index) {
    auto& files = Files();
    FileKey key{file, index};
    if (const auto open = files.find(key); open != files.end())
        return open->second.get();

    std::unique_ptr<FaceFile> opened;
    FT_Face face = nullptr;
    if (Library() != nullptr && FT_New_Face(Library(), file.c_str(), index, &face) == 0) {
        if (FT_IS_SCALABLE(face)) {
            hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
            hb_face_t* shapingFace = hb_face_create(blob, static_cast<unsigned>(index));
            hb_blob_destroy(blob);
            opened = std::make_unique<FaceFile>(face, shapingFace);
        } else {
            FT_Done_Face(face);
        }
    }
    FaceFile* result = opened.get();
    files.emplace(std::move(key), std::move(opened)); // a file that fails stays failed
    return result;
}

SizedFace::SizedFace(FaceFile& file, FT_Size size, hb_font_t* font, int pixelsPerEm64, bool bold,
                     bool italic)
    : file_(file), size_(size), font_(font), pixelsPerEm64_(pixelsPerEm64), bold_(bold),
      italic_(italic) {
    ++aliveSizes;
    if (bold_) {
        // FreeType's own emboldening strength: a 24th of the em.
        boldStrength_ = std::max<FT_Pos>(pixelsPerEm64_ / 24, 16);
        boldExtra_ = std::max(1, static_cast<int>((boldStrength_ + 32) >> 6));
    }
}

SizedFace::~SizedFace() {
    --aliveSizes;
    hb_font_destroy(font_);
    FT_Done_Size(size_);
}

bool SizedFace::GlyphCoverage(std::uint32_t id, const InkWindow& window, Coverage& coverage) {
    const Glyph* glyph;
    if (const auto cached = glyphs_.find(id); cached != glyphs_.end()) {
        glyph = &cached->second;
    } else {
        Glyph rendered;
        if (!Rasterise(id, window, rendered))
            return false; // neither rendered nor kept: it is drawn where it can be seen
        if (rendered.pixels.size() > kMaxCachedGlyphBytes) {
            // Huge glyphs come from absurd heights; they are drawn, not kept.
            uncached_ = std::move(rendered);
            glyph = &uncached_;
        } else {
            if (glyphs_.size() >= kMaxGlyphsPerSize || glyphBytes_ >= kMaxGlyphBytesPerSize) {
                glyphs_.clear();
                glyphBytes_ = 0;
            }
            std::vector<std::uint8_t> spread(3 * rendered.pixels.size());
            SpreadCoverage(rendered.pixels.data(), rendered.pixels.size(), spread.data());
            rendered.pixels = std::move(spread);
            rendered.channels = 3;
            glyphBytes_ += rendered.pixels.size();
            glyph = &glyphs_.emplace(id, std::move(rendered)).first->second;
        }
    }
    if (glyph->pixels.empty())
        return false;
    coverage = {glyph->left,   glyph->top,           glyph->width,
                glyph->height, glyph->pixels.data(), glyph->channels};
    return true;
}

bool SizedFace::Rasterise(std::uint32_t id, const InkWindow& window, Glyph& glyph) {
    FT_Face face = file_.Face();
    FT_Activate_Size(size_);
    if (FT_Load_Glyph(face, id, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    if (italic_)
        FT_GlyphSlot_Oblique(face->glyph);
    if (bold_)
        FT_Outline_Embolden(&face->glyph->outline, boldStrength_);
    // Rendering a glyph of an absurd height costs far more than loading its outline, so one that
    // is not kept is rendered only when some of it can be seen. The bitmap lies inside the
    // outline's control box rounded out to whole pixels; a pixel more on each side is to spare.
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    const long long left = (box.xMin >> 6) - 1;
    const long long right = ((box.xMax + 63) >> 6) + 1;
    const long long top = -(((box.yMax + 63) >> 6) + 1); // y down from the baseline
    const long long bottom = -((box.yMin >> 6) - 1);
    const bool keptWhenRendered =
        (right - left) * (bottom - top) <= static_cast<long long>(kMaxCachedGlyphBytes);
    if (!keptWhenRendered && (right <= window.left || left >= window.right ||
                              bottom <= window.top || top >= window.bottom))
        return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return true;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.pixels.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int row = 0; row < glyph.height; ++row) {
        const unsigned char* source =
            bitmap.pitch >= 0
                ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
                : bitmap.buffer +
                      static_cast<std::ptrdiff_t>(glyph.height - 1 - row) * -bitmap.pitch;
        std::memcpy(glyph.pixels.data() + static_cast<std::size_t>(row) * glyph.width, source,
                    static_cast<std::size_t>(glyph.width));
    }
    return true;
}

std::shared_ptr<SizedFace> GetSizedFace(FaceFile& file, int pixelsPerEm64, bool bold, bool italic) {
    SizeCache& sizes = Sizes();
    const SizeKey key{&file, pixelsPerEm64, bold, italic};
    if (const auto known = sizes.entries.find(key); known != sizes.entries.end()) {
        CachedSize& cached = known->second;
        if (cached.size.use_count() == 1)
            sizes.unheld.erase({cached.lastAsked, key});
        cached.lastAsked = ++sizes.clock;
        return cached.size;
    }

    FT_Size size = nullptr;
    if (FT_New_Size(file.Face(), &size) != 0)
        return nullptr;
    FT_Activate_Size(size);
    if (FT_Set_Char_Size(file.Face(), 0, pixelsPerEm64, 72, 72) != 0) {
        FT_Done_Size(size);
        return nullptr;
    }
    hb_font_t* font = hb_font_create(file.ShapingFace());
    hb_ot_font_set_funcs(font);
    // Scale in 26.6 pixels: HarfBuzz's positions come out in 64ths of a pixel.
    hb_font_set_scale(font, pixelsPerEm64, pixelsPerEm64);
    const unsigned ppem = static_cast<unsigned>((pixelsPerEm64 + 32) >> 6);
    hb_font_set_ppem(font, ppem, ppem);
    auto sized = std::make_shared<SizedFace>(file, size, font, pixelsPerEm64, bold, italic);
    MakeRoomForASize(sizes);
    sizes.entries.emplace(key, CachedSize{sized, ++sizes.clock});
    return sized;
}

std::shared_ptr<TextFont> MakeOutlineFont(const LOGFONTA& logfont) {
    const bool bold = logfont.lfWeight >= FW_SEMIBOLD;
    const bool italic = logfont.lfItalic != 0;
    char faceName[LF_FACESIZE];
    std::memcpy(faceName, logfont.lfFaceName, LF_FACESIZE);
    faceName[LF_FACESIZE - 1] = '\0';
    const auto location = ResolveFace(faceName, bold, italic);
    if (!location)
        return nullptr;
    FaceFile* file = OpenFaceFile(location->file, location->index);
    if (file == nullptr)
        return nullptr;

    const long long winAscent = file->WinAscent();
    const long long winDescent = file->WinDescent();
    const long long unitsPerEm = file->UnitsPerEm();
    int pixelsPerEm64;
    int ascent;
    int descent;
    if (logfont.lfHeight < 0) {
        // Character height: the em square in pixels.
        const long long em =
            std::min<long long>(-static_cast<long long>(logfont.lfHeight), kMaxPixelHeight);
        pixelsPerEm64 = static_cast<int>(em * 64);
        ascent = RoundedDiv(winAscent * em, unitsPerEm);
        descent = RoundedDiv(winDescent * em, unitsPerEm);
    } else {
        // Cell height: ascent plus descent in pixels.
        const long long cell = logfont.lfHeight == 0
                                   ? kDefaultCellHeight
                                   : std::min<long long>(logfont.lfHeight, kMaxPixelHeight);
        // GDI sizes the em in whole pixels, the one nearest to the cell's share of it.
        pixelsPerEm64 = std::max(1, RoundedDiv(cell * unitsPerEm, winAscent + winDescent)) * 64;
        ascent = RoundedDiv(winAscent * cell, winAscent + winDescent);
        descent = static_cast<int>(cell) - ascent;
    }
    auto primary =
        GetSizedFace(*file, pixelsPerEm64, bold && !file->IsBold(), italic && !file->IsItalic());
    if (primary == nullptr)
        return nullptr;
    return std::make_shared<OutlineFont>(std::move(primary), ascent, descent, bold, italic);
}

} // namespace vuveza::gdi
