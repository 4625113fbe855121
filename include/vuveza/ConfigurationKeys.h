// The names of the configuration's settings section and of every key the plan reads, each
// written here once: the plan reads the keys by these names, and a host that checks a file
// (vuveza-overlay --lint) finds its keys here too. Names compare without letter case.
#pragma once

#include <array>
#include <string_view>

namespace vuveza::config {

// The section of the settings; every section, this one included, may also be an entry.
inline constexpr std::string_view kGeneralSection = "General";

namespace key {

// Settings, read in kGeneralSection only.
inline constexpr std::string_view kMinFontHeight = "MinFontHeight";
inline constexpr std::string_view kMaxFontHeight = "MaxFontHeight";
inline constexpr std::string_view kFontWeight = "FontWeight";
inline constexpr std::string_view kFontName = "FontName";
inline constexpr std::string_view kFontColor = "FontColor";
inline constexpr std::string_view kSpaceBetweenRows = "SpaceBetweenRows";
inline constexpr std::string_view kSpaceBetweenColumns = "SpaceBetweenColumns";
inline constexpr std::string_view kSpaceBetweenNotes = "SpaceBetweenNotes";
inline constexpr std::string_view kDescription = "Description";
inline constexpr std::string_view kShadowStyle = "ShadowStyle";

// Entry keys, read in every section. A NumberOfTags list reads kTag followed by a decimal
// index (TagKeyIndex).
inline constexpr std::string_view kModality = "Modality";
inline constexpr std::string_view kNumberOfTags = "NumberOfTags";
inline constexpr std::string_view kTag = "Tag";
inline constexpr std::string_view kDescriptor = "Descriptor";
inline constexpr std::string_view kDefaultValue = "DefaultValue";
inline constexpr std::string_view kLocation = "Location";
inline constexpr std::string_view kSamePosition = "SamePosition";
inline constexpr std::string_view kMPR = "MPR";
inline constexpr std::string_view kHideWhenEmpty = "HideWhenEmpty";
inline constexpr std::string_view kDecimals = "Decimals";
inline constexpr std::string_view kSuffix = "Suffix";

// An overlay read at a glance: notes cut instead of the overlay hidden, a style over burned-in
// text, empty viewer notes without a line (settings); values mapped, counted as empty, listed
// and formatted (entry keys).
inline constexpr std::string_view kCutLongNotes = "CutLongNotes";
inline constexpr std::string_view kBurnedInShadowStyle = "BurnedInShadowStyle";
inline constexpr std::string_view kHideEmptyViewerNotes = "HideEmptyViewerNotes";
inline constexpr std::string_view kValueMap = "ValueMap";
inline constexpr std::string_view kEmptyValues = "EmptyValues";
inline constexpr std::string_view kSeparator = "Separator";
inline constexpr std::string_view kValueFormat = "ValueFormat";

} // namespace key

// The keys of the overlay read at a glance, for IsPlannedKey.
inline constexpr std::array kGlanceSettingKeys = {key::kCutLongNotes, key::kBurnedInShadowStyle,
                                                  key::kHideEmptyViewerNotes};
inline constexpr std::array kGlanceEntryKeys = {key::kValueMap, key::kEmptyValues, key::kSeparator,
                                                key::kValueFormat};

// The window notes' digits.
namespace key {

// Setting: WC and WW in this many significant digits instead of two decimals.
inline constexpr std::string_view kWindowSignificantDigits = "WindowSignificantDigits";

} // namespace key

inline constexpr std::array kWindowSettingKeys = {key::kWindowSignificantDigits};

// Every key the plan reads, for IsPlannedKey.
inline constexpr std::array kSettingKeys = {
    key::kMinFontHeight, key::kMaxFontHeight,    key::kFontWeight,          key::kFontName,
    key::kFontColor,     key::kSpaceBetweenRows, key::kSpaceBetweenColumns, key::kSpaceBetweenNotes,
    key::kDescription,   key::kShadowStyle};
inline constexpr std::array kEntryKeys = {
    key::kModality,      key::kNumberOfTags, key::kTag,          key::kDescriptor,
    key::kDefaultValue,  key::kLocation,     key::kSamePosition, key::kMPR,
    key::kHideWhenEmpty, key::kDecimals,     key::kSuffix};

} // namespace vuveza::config
