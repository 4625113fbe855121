// Realised fonts by description. The fitting loop creates and deletes a font at every pixel of
// height and re-measures every note, so a description seen before must realise for the price of
// one lookup.
#include "gdi_text_font.h"

#include "platform/text.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace vuveza::gdi {
namespace {

// What changes a realised font: face, height, weight class and slant. Everything else of a
// LOGFONTA (width, escapement, charset, precision, quality) this stand-in does not use.
std::string KeyOf(const LOGFONTA& logfont) {
    std::string key;
    key.reserve(LF_FACESIZE + 8);
    for (int i = 0; i < LF_FACESIZE - 1 && logfont.lfFaceName[i] != '\0'; ++i)
        key.push_back(vuveza::platform::FoldAscii(logfont.lfFaceName[i]));
    key.push_back('\0');
    const LONG height = logfont.lfHeight;
    key.append(reinterpret_cast<const char*>(&height), sizeof height);
    key.push_back(logfont.lfWeight >= FW_SEMIBOLD ? 'b' : 'n');
    key.push_back(logfont.lfItalic != 0 ? 'i' : 'r');
    return key;
}

constexpr std::size_t kMaxRealisedFonts = 1024;
// Notes are short; a longer line is shaped each time rather than held, so the cache stays small
// whatever a host passes.
constexpr std::size_t kMaxCachedLineLength = 512;
// All fonts' shaped lines together stay within this many bytes (about 50,000 lines of notes):
// a font that would pass it forgets its own lines, and a line that still does not fit is
// shaped without being kept.
constexpr std::size_t kLineBudgetBytes = std::size_t{32} << 20;
std::size_t cachedLineBytes = 0; // under the stand-in's one lock, as every font call

std::size_t BytesOf(const std::u16string& key, const ShapedLine& line) {
    constexpr std::size_t kNode = 64; // the hash node and its bucket, roughly
    return kNode + key.capacity() * sizeof(char16_t) + line.glyphs.capacity() * sizeof(PlacedGlyph);
}

} // namespace

TextFont::~TextFont() {
    ForgetLines();
}

void TextFont::ForgetLines() {
    cachedLineBytes -= lineBytes_;
    lineBytes_ = 0;
    lines_.clear();
}

const ShapedLine& TextFont::Line(std::u16string_view text) {
    if (text.size() > kMaxCachedLineLength) {
        Shape(text, uncached_);
        return uncached_;
    }
    key_.assign(text);
    if (const auto known = lines_.find(key_); known != lines_.end())
        return known->second;
    ShapedLine line;
    Shape(text, line);
    std::u16string key(text);
    const std::size_t bytes = BytesOf(key, line);
    if (cachedLineBytes + bytes > kLineBudgetBytes)
        ForgetLines();
    if (cachedLineBytes + bytes > kLineBudgetBytes) {
        uncached_ = std::move(line);
        return uncached_;
    }
    cachedLineBytes += bytes;
    lineBytes_ += bytes;
    return lines_.emplace(std::move(key), std::move(line)).first->second;
}

namespace {

// Never destroyed: fonts may be deleted from a host's static destructors (see Table()).
std::unordered_map<std::string, std::shared_ptr<TextFont>>& Realised() {
    static auto* realised = new std::unordered_map<std::string, std::shared_ptr<TextFont>>;
    return *realised;
}

} // namespace

void FlushRealisedFonts() {
    Realised().clear();
}

std::shared_ptr<TextFont> RealiseFont(const LOGFONTA& logfont) {
    auto& realised = Realised();
    std::string key = KeyOf(logfont);
    if (const auto known = realised.find(key); known != realised.end())
        return known->second;

    char faceName[LF_FACESIZE];
    std::memcpy(faceName, logfont.lfFaceName, LF_FACESIZE);
    faceName[LF_FACESIZE - 1] = '\0';
    std::shared_ptr<TextFont> font =
        IsTestFaceName(faceName) ? MakeTestFace(logfont) : MakeOutlineFont(logfont);
    if (font == nullptr)
        return nullptr;
    if (realised.size() >= kMaxRealisedFonts) {
        // Keep what live font handles still hold; the rest is realised again when asked for.
        std::erase_if(realised, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    realised.emplace(std::move(key), font);
    return font;
}

} // namespace vuveza::gdi
