// Face names to face files through fontconfig, and per-character fallback faces.
#include "gdi_outline.h"

#include "platform/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace vuveza::gdi {
namespace {

// The families a Windows configuration names most, and the faces that keep their metrics.
std::string FamilyFor(const char* faceName) {
    struct Alias {
        const char* windows;
        const char* here;
    };
    static constexpr Alias aliases[] = {
        {"", "DejaVu Sans"},
        {"arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
    };
    const std::string lowered = vuveza::platform::FoldedAscii(faceName);
    for (const Alias& alias : aliases) {
        if (lowered == alias.windows)
            return alias.here;
    }
    // Face names are ANSI text, fontconfig wants UTF-8: bytes above 0x7F are taken as Latin-1,
    // which always gives valid UTF-8 and covers the accented letters of Western face names.
    std::string utf8;
    for (const unsigned char c : std::string_view(faceName)) {
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

FcConfig* Config() {
    static FcConfig* config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

std::optional<FaceLocation> Match(FcPattern* pattern, bool bold, bool italic, char32_t mustHave) {
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(Config(), pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr)
        return std::nullopt;

    std::optional<FaceLocation> location;
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* charset = nullptr;
    const bool covers =
        mustHave == 0 || (FcPatternGetCharSet(found, FC_CHARSET, 0, &charset) == FcResultMatch &&
                          FcCharSetHasChar(charset, mustHave));
    if (covers && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        location = FaceLocation{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(found);
    return location;
}

using NameKey = std::tuple<std::string, bool, bool>;
// Never destroyed: text may be measured from a host's static destructors.
std::map<NameKey, std::optional<FaceLocation>>& Resolved() {
    static auto* resolved = new std::map<NameKey, std::optional<FaceLocation>>;
    return *resolved;
}
using CharacterKey = std::tuple<char32_t, bool, bool>;
std::map<CharacterKey, std::optional<FaceLocation>>& Fallbacks() {
    static auto* fallbacks = new std::map<CharacterKey, std::optional<FaceLocation>>;
    return *fallbacks;
}

} // namespace

void FlushResolvedFaces() {
    Resolved().clear();
    Fallbacks().clear();
}

void StartFontconfig() {
    Config();
}

std::optional<FaceLocation> ResolveFace(const char* faceName, bool bold, bool italic) {
    auto& resolved = Resolved();
    NameKey key{vuveza::platform::FoldedAscii(faceName), bold, italic};
    if (const auto known = resolved.find(key); known != resolved.end())
        return known->second;

    FcPattern* pattern = FcPatternCreate();
    const std::string family = FamilyFor(faceName);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    auto location = Match(pattern, bold, italic, 0);
    resolved.emplace(std::move(key), location);
    return location;
}

std::optional<FaceLocation> FallbackFaceFor(char32_t character, bool bold, bool italic) {
    auto& fallbacks = Fallbacks();
    const CharacterKey key{character, bold, italic};
    if (const auto known = fallbacks.find(key); known != fallbacks.end())
        return known->second;

    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcCharSetDestroy(charset);
    auto location = Match(pattern, bold, italic, character);
    // Bounded by the characters that names actually use; a hostile stream of distinct
    // characters must not grow it without end.
    if (fallbacks.size() > 65536)
        fallbacks.clear();
    fallbacks.emplace(key, location);
    return location;
}

} // namespace vuveza::gdi
