// The configuration plan, read from a parsed file with the component's rules; see
// include/vuveza/ConfigurationPlan.h.
#include "vuveza/ConfigurationPlan.h"

#include "platform/text.h"

#include <algorithm>
#include <limits>

namespace vuveza::config {
namespace {

constexpr std::string_view kGeneral = "General";

// Every key the plan reads, so that --lint knows a key that is read from one that is not.
constexpr std::string_view kSettingKeys[] = {
    "MinFontHeight",    "MaxFontHeight",       "FontWeight",        "FontName",    "FontColor",
    "SpaceBetweenRows", "SpaceBetweenColumns", "SpaceBetweenNotes", "Description", "ShadowStyle"};
constexpr std::string_view kEntryKeys[] = {
    "Modality",     "NumberOfTags", "Tag",           "Descriptor", "DefaultValue", "Location",
    "SamePosition", "MPR",          "HideWhenEmpty", "Decimals",   "Suffix"};

using platform::EqualsIgnoringAsciiCase;

GeneralSettings ReadGeneral(const IniFile& file) {
    const GeneralSettings defaults;
    GeneralSettings general;
    general.minFontHeight = file.ReadInteger(kGeneral, "MinFontHeight", defaults.minFontHeight);
    general.maxFontHeight = file.ReadInteger(kGeneral, "MaxFontHeight", defaults.maxFontHeight);
    general.fontWeight = file.ReadInteger(kGeneral, "FontWeight", defaults.fontWeight);
    if (const std::string face = file.ReadString(kGeneral, "FontName", ""); !face.empty())
        general.fontFace = IniFile::Unquote(face);
    general.fontColor = static_cast<std::uint32_t>(
        file.ReadInteger(kGeneral, "FontColor", static_cast<std::int32_t>(defaults.fontColor)));
    general.spaceBetweenRows =
        file.ReadInteger(kGeneral, "SpaceBetweenRows", defaults.spaceBetweenRows);
    general.spaceBetweenColumns =
        file.ReadInteger(kGeneral, "SpaceBetweenColumns", defaults.spaceBetweenColumns);
    general.spaceBetweenNotes =
        file.ReadInteger(kGeneral, "SpaceBetweenNotes", defaults.spaceBetweenNotes);
    // Unlike the quoted keys, a double quote goes only where it stands at either end.
    std::string description = file.ReadString(kGeneral, "Description", "");
    if (!description.empty() && description.front() == '"')
        description.erase(0, 1);
    if (!description.empty() && description.back() == '"')
        description.pop_back();
    general.description = std::move(description);
    if (IniFile::Unquote(file.ReadString(kGeneral, "ShadowStyle", "")) == "outline")
        general.shadowStyle = ShadowStyle::Outline;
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
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<std::uint32_t> tags;
    for (const std::int32_t index : indices)
        if (const auto tag = file.ReadInteger(section.name, "Tag" + std::to_string(index), 0))
            tags.push_back(static_cast<std::uint32_t>(tag));
    return tags;
}

SectionVisit Visit(const IniFile& file, const IniFile::Section& written) {
    const IniFile::Section& section = *file.Find(written.name);
    const std::string& name = section.name;
    SectionVisit visit;
    visit.name = written.name;
    visit.section = static_cast<std::size_t>(&section - file.Sections().data());
    const std::string modality = file.ReadString(name, "Modality", "");
    if (const std::string_view wanted = platform::TrimControlsAndBlanks(modality); !wanted.empty())
        visit.modality = IniFile::Unquote(wanted);
    if (file.HasKey(name, "NumberOfTags")) {
        visit.kind = SectionVisit::Kind::TagList;
        visit.numberOfTags = file.ReadInteger(name, "NumberOfTags", 0);
        visit.tags = ListedTags(file, section, visit.numberOfTags);
    } else if (file.HasKey(name, "Tag")) {
        visit.kind = SectionVisit::Kind::SingleTag;
        if (const auto tag = file.ReadInteger(name, "Tag", 0))
            visit.tags.push_back(static_cast<std::uint32_t>(tag));
    }
    visit.descriptor = IniFile::Unquote(file.ReadString(name, "Descriptor", ""));
    visit.defaultValue = IniFile::Unquote(file.ReadString(name, "DefaultValue", ""));
    visit.location = IniFile::Unquote(file.ReadString(name, "Location", ""));
    for (const Corner corner : kCorners)
        if (visit.location.find(CornerName(corner)) != std::string::npos) {
            visit.corner = corner;
            break;
        }
    visit.samePosition = file.ReadInteger(name, "SamePosition", 0) != 0;
    visit.mpr = file.ReadInteger(name, "MPR", 0) != 0;
    visit.hideWhenEmpty = file.ReadInteger(name, "HideWhenEmpty", 0) != 0;
    visit.decimals = DecimalsOf(file.ReadString(name, "Decimals", ""));
    visit.suffix = IniFile::Unquote(file.ReadString(name, "Suffix", ""));
    return visit;
}

} // namespace

std::string_view CornerName(Corner corner) {
    switch (corner) {
    case Corner::TopLeft:
        return "TLC";
    case Corner::TopRight:
        return "TRC";
    case Corner::BottomLeft:
        return "BLC";
    case Corner::BottomRight:
        return "BRC";
    }
    return {};
}

bool SectionVisit::AppliesTo(std::string_view dataSetModality) const {
    return !modality || *modality == dataSetModality;
}

std::vector<Placement> ConfigurationPlan::PlacementsFor(std::string_view dataSetModality) const {
    std::vector<Placement> placements;
    std::array<bool, kCorners.size()> cornerHasNote{};
    for (const SectionVisit& visit : visits) {
        if (!visit.IsTagEntry() || !visit.corner || !visit.AppliesTo(dataSetModality))
            continue;
        bool& hasNote = cornerHasNote[static_cast<std::size_t>(*visit.corner)];
        placements.push_back({&visit, *visit.corner, visit.samePosition && hasNote});
        hasNote = true;
    }
    return placements;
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

bool IsPlannedKey(std::string_view key, bool inGeneral) {
    const auto named = [&](const auto& keys) {
        return std::any_of(std::begin(keys), std::end(keys), [&](std::string_view known) {
            return EqualsIgnoringAsciiCase(key, known);
        });
    };
    return named(kEntryKeys) || TagKeyIndex(key) || (inGeneral && named(kSettingKeys));
}

std::optional<std::int32_t> TagKeyIndex(std::string_view key) {
    if (key.size() < 4 || !EqualsIgnoringAsciiCase(key.substr(0, 3), "tag"))
        return std::nullopt;
    const std::string_view digits = key.substr(3);
    if (digits.size() > 1 && digits.front() == '0')
        return std::nullopt; // "Tag" + a decimal index never has a leading zero
    std::int64_t index = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        index = index * 10 + (c - '0');
        if (index > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(index);
}

} // namespace vuveza::config
