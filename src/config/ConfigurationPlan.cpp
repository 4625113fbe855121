// The configuration plan, read from a parsed file with the component's rules; see
// include/vuveza/ConfigurationPlan.h.
#include "vuveza/ConfigurationPlan.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <limits>

namespace vuveza::config {
namespace {

using platform::EqualsIgnoringAsciiCase;

// Turns a parsed INI file into typed settings and one visit per section header, then chooses the
// notes for a data set. PlanConfiguration reads the general section and calls Visit on each header
// in file order; PlacementsFor later filters those visits by kind, corner and modality. Missing or
// unreadable values become defaults, empty results or unset optionals instead of errors. Each
// placement points into the plan's visits, so the plan must outlive the placements and its visits
// must not move meanwhile.
GeneralSettings ReadGeneral(const IniFile& file) {
    const GeneralSettings defaults;
    GeneralSettings general;
    general.minFontHeight =
        file.ReadInteger(kGeneralSection, key::kMinFontHeight, defaults.minFontHeight);
    general.maxFontHeight =
        file.ReadInteger(kGeneralSection, key::kMaxFontHeight, defaults.maxFontHeight);
    general.fontWeight = file.ReadInteger(kGeneralSection, key::kFontWeight, defaults.fontWeight);
    if (const std::string face = file.ReadString(kGeneralSection, key::kFontName, "");
        !face.empty())
        general.fontFace = IniFile::Unquote(face);
    // The signed reader carries the colour's 32 bits unchanged: 0xFFFFFFFF comes back as -1 and
    // the cast restores it.
    general.fontColor = static_cast<std::uint32_t>(file.ReadInteger(
        kGeneralSection, key::kFontColor, static_cast<std::int32_t>(defaults.fontColor)));
    general.spaceBetweenRows =
        file.ReadInteger(kGeneralSection, key::kSpaceBetweenRows, defaults.spaceBetweenRows);
    general.spaceBetweenColumns =
        file.ReadInteger(kGeneralSection, key::kSpaceBetweenColumns, defaults.spaceBetweenColumns);
    general.spaceBetweenNotes =
        file.ReadInteger(kGeneralSection, key::kSpaceBetweenNotes, defaults.spaceBetweenNotes);
    // Unlike the quoted keys, a double quote goes only where it stands at either end.
    std::string description = file.ReadString(kGeneralSection, key::kDescription, "");
    if (!description.empty() && description.front() == '"')
        description.erase(0, 1);
    // Tested for emptiness again because a lone double quote is already gone after the step above.
    if (!description.empty() && description.back() == '"')
        description.pop_back();
    general.description = std::move(description);
    general.shadowStyle =
        ShadowStyleNamed(IniFile::Unquote(file.ReadString(kGeneralSection, key::kShadowStyle, "")))
            .value_or(defaults.shadowStyle);
    general.cutLongNotes = file.ReadInteger(kGeneralSection, key::kCutLongNotes, 0) != 0;
    general.burnedInShadowStyle = ShadowStyleNamed(
        IniFile::Unquote(file.ReadString(kGeneralSection, key::kBurnedInShadowStyle, "")));
    general.hideEmptyViewerNotes =
        file.ReadInteger(kGeneralSection, key::kHideEmptyViewerNotes, 0) != 0;
    general.windowSignificantDigits = WindowSignificantDigitsOf(
        file.ReadString(kGeneralSection, key::kWindowSignificantDigits, ""));
    return general;
}

// Tag0 ... Tag<count - 1> as the component reads them: the first key of each index that reads
// as a tag. Only the keys the section has are looked at, so a huge count costs nothing.
std::vector<std::uint32_t> ListedTags(const IniFile& file, const IniFile::Section& section,
                                      std::int32_t count) {
    std::vector<std::int32_t> indices;
    for (const IniFile::Entry& entry : section.entries)
        if (const auto index = TagKeyIndex(entry.key); index && *index < count)
            indices.push_back(*index);
    // Numeric order puts Tag2 before Tag10 wherever they stand in the section, and spellings such
    // as Tag1 and tag1 collapse to one lookup.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<std::uint32_t> tags;
    // An unreadable value reads as 0 and is left out like a written 0, so the list can be shorter
    // than the count.
    for (const std::int32_t index : indices)
        if (const auto tag =
                file.ReadInteger(section.name, std::string(key::kTag) + std::to_string(index), 0))
            tags.push_back(static_cast<std::uint32_t>(tag));
    return tags;
}

SectionVisit Visit(const IniFile& file, const IniFile::Section& written) {
    // With a repeated header, Find gives the last section of that name, so two [A] headers make
    // two visits with the same contents. It can't return null, since Parse indexed every header.
    const IniFile::Section& section = *file.Find(written.name);
    const std::string& name = section.name;
    SectionVisit visit;
    visit.name = written.name;
    visit.section = static_cast<std::size_t>(&section - file.Sections().data());
    const std::string modality = file.ReadString(name, key::kModality, "");
    // Blankness is tested before unquoting: an empty value leaves the visit unrestricted, while a
    // bare pair of quotes sets an empty modality that matches only a blank one in the data set.
    if (const std::string_view wanted = platform::TrimControlsAndBlanks(modality); !wanted.empty())
        visit.modality = IniFile::Unquote(wanted);
    // The count key wins over a single tag even when its value is 0 or unreadable; the visit is
    // then a tag list without tags.
    if (file.HasKey(name, key::kNumberOfTags)) {
        visit.kind = SectionVisit::Kind::TagList;
        visit.numberOfTags = file.ReadInteger(name, key::kNumberOfTags, 0);
        visit.tags = ListedTags(file, section, visit.numberOfTags);
    } else if (file.HasKey(name, key::kTag)) {
        visit.kind = SectionVisit::Kind::SingleTag;
        if (const auto tag = file.ReadInteger(name, key::kTag, 0))
            visit.tags.push_back(static_cast<std::uint32_t>(tag));
    }
    visit.descriptor = IniFile::Unquote(file.ReadString(name, key::kDescriptor, ""));
    visit.defaultValue = IniFile::Unquote(file.ReadString(name, key::kDefaultValue, ""));
    visit.location = IniFile::Unquote(file.ReadString(name, key::kLocation, ""));
    // The corner's name may stand anywhere in the text, in matching case, and the first hit in
    // kCorners order wins. Without a hit the corner stays unset and PlacementsFor passes the visit
    // over.
    for (const Corner corner : kCorners)
        if (visit.location.find(CornerName(corner)) != std::string::npos) {
            visit.corner = corner;
            break;
        }
    visit.samePosition = file.ReadInteger(name, key::kSamePosition, 0) != 0;
    visit.mpr = file.ReadInteger(name, key::kMPR, 0) != 0;
    visit.hideWhenEmpty = file.ReadInteger(name, key::kHideWhenEmpty, 0) != 0;
    visit.decimals = DecimalsOf(file.ReadString(name, key::kDecimals, ""));
    visit.suffix = IniFile::Unquote(file.ReadString(name, key::kSuffix, ""));
    // For "M=male|F=female|x" the map gets M and F, and x is dropped for lack of an equals sign.
    // Only the first equals sign splits, so a=b=c maps a to b=c; an empty right side is kept.
    for (const std::string& pair :
         ListParts(IniFile::Unquote(file.ReadString(name, key::kValueMap, "")))) {
        const std::string_view text = pair;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        ValueMapping mapping{std::string(platform::TrimControlsAndBlanks(text.substr(0, equals))),
                             std::string(platform::TrimControlsAndBlanks(text.substr(equals + 1)))};
        if (!mapping.stored.empty())
            visit.valueMap.push_back(std::move(mapping));
    }
    visit.emptyValues = ListParts(IniFile::Unquote(file.ReadString(name, key::kEmptyValues, "")));
    // Presence is tested on its own so that an explicitly empty separator still replaces the
    // initial one.
    if (file.HasKey(name, key::kSeparator))
        visit.separator = IniFile::Unquote(file.ReadString(name, key::kSeparator, ""));
    visit.valueFormat =
        ValueFormatNamed(IniFile::Unquote(file.ReadString(name, key::kValueFormat, "")));
    return visit;
}

} // namespace

bool SectionVisit::AppliesTo(std::string_view dataSetModality) const {
    return !modality || EqualsIgnoringAsciiCase(platform::TrimControlsAndBlanks(*modality),
                                                platform::TrimControlsAndBlanks(dataSetModality));
}

std::vector<Placement> ConfigurationPlan::PlacementsFor(std::string_view dataSetModality) const {
    std::vector<Placement> placements;
    std::array<bool, kCorners.size()> cornerHasNote{};
    for (const SectionVisit& visit : visits) {
        if (!visit.IsTagEntry() || !visit.corner || !visit.AppliesTo(dataSetModality))
            continue;
        // Only notes placed for this modality count. If the corner's first entry is filtered out,
        // the next one starts a position of its own even when it asks to share one.
        bool& hasNote = cornerHasNote[CornerIndex(*visit.corner)];
        placements.push_back({&visit, *visit.corner, visit.samePosition && hasNote});
        hasNote = true;
    }
    return placements;
}

GeneralSettings PlanGeneralSettings(const IniFile& file) {
    return ReadGeneral(file);
}

ConfigurationPlan PlanConfiguration(const IniFile& file) {
    ConfigurationPlan plan;
    plan.general = ReadGeneral(file);
    plan.visits.reserve(file.Sections().size());
    for (const IniFile::Section& section : file.Sections())
        plan.visits.push_back(Visit(file, section));
    return plan;
}

std::optional<std::int32_t> DecimalsOf(std::string_view value) {
    const auto decimals = IniFile::ParseInteger(value);
    if (!decimals || *decimals < 0 || *decimals > kMostDecimals)
        return std::nullopt;
    return decimals;
}

std::string_view ValueFormatName(ValueFormat format) {
    switch (format) {
    case ValueFormat::Age:
        return "age";
    case ValueFormat::Duration:
        return "duration";
    }
    return {};
}

// Matching is case-sensitive and goes through ValueFormatName, so both directions agree; a new
// format must also join this list to be recognised.
std::optional<ValueFormat> ValueFormatNamed(std::string_view text) {
    for (const ValueFormat format : {ValueFormat::Age, ValueFormat::Duration})
        if (text == ValueFormatName(format))
            return format;
    return std::nullopt;
}

// Blank parts are dropped: "a | |b" gives a and b. The parts are copies, so callers may pass a
// temporary string.
std::vector<std::string> ListParts(std::string_view value) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t bar = value.find('|');
        const std::string_view part = platform::TrimControlsAndBlanks(value.substr(0, bar));
        if (!part.empty())
            parts.emplace_back(part);
        if (bar == std::string_view::npos)
            return parts;
        value.remove_prefix(bar + 1);
    }
}

// Out-of-range values count as not set rather than being clamped; 0 is refused here, though
// DecimalsOf accepts it.
std::optional<std::int32_t> WindowSignificantDigitsOf(std::string_view value) {
    const auto digits = IniFile::ParseInteger(value);
    if (!digits || *digits < 1 || *digits > kMostWindowSignificantDigits)
        return std::nullopt;
    return digits;
}

bool IsPlannedKey(std::string_view key, bool inGeneral) {
    const auto named = [&](const auto& keys) {
        return std::any_of(std::begin(keys), std::end(keys), [&](std::string_view known) {
            return EqualsIgnoringAsciiCase(key, known);
        });
    };
    return named(kEntryKeys) || named(kGlanceEntryKeys) || TagKeyIndex(key) ||
           (inGeneral &&
            (named(kSettingKeys) || named(kGlanceSettingKeys) || named(kWindowSettingKeys)));
}

// Tag5 gives 5 and plain Tag gives nothing. ListedTags rebuilds the key from the index, so a
// spelling like Tag05 would be looked up as Tag5 if it were accepted.
std::optional<std::int32_t> TagKeyIndex(std::string_view key) {
    if (key.size() <= key::kTag.size() ||
        !EqualsIgnoringAsciiCase(key.substr(0, key::kTag.size()), key::kTag))
        return std::nullopt;
    const std::string_view digits = key.substr(key::kTag.size());
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt; // "Tag" + a decimal index never has a leading zero
    std::int64_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The running index is at most 2147483647 before this step, so ten times it plus 9 fits in
        // 64 bits and the limit check sees the true value.
        index = index * 10 + (c - '0');
        if (index > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(index);
}

} // namespace vuveza::config
