// The configuration plan: everything an INI file tells the overlay, read once with the
// component's rules and nothing else. The component evaluates it against a data set; a host
// explains and checks it (vuveza-overlay --lint). Neither reads the file's keys on its own, so
// what --lint says is what Initialize does.
//
// "General" gives the settings (each with its default). Every section is visited in file order,
// a name once for each time it occurs, and each visit reads the last section of that name. A
// visit whose section has "NumberOfTags" or "Tag" is a tag entry; it yields one note in its
// corner, or extends the corner's last note when "SamePosition" says so. Quoted keys lose their
// first and last character (IniFile::Unquote).
#pragma once

#include "vuveza/ConfigurationKeys.h"
#include "vuveza/Corner.h"
#include "vuveza/IniFile.h"
#include "vuveza/ShadowStyle.h"
#include "vuveza/ViewerNotes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::config {

struct GeneralSettings {
    std::int32_t minFontHeight = 8;
    std::int32_t maxFontHeight = 20; // also the height the configured font starts with
    std::int32_t fontWeight = 400;
    // The configured font's face, unquoted (possibly empty: the system chooses); nothing when
    // "FontName" is absent or empty, and the info screen uses the system's default font.
    std::optional<std::string> fontFace;
    std::uint32_t fontColor = 0xFFFFFF;    // a COLORREF: red in the low byte
    std::int32_t spaceBetweenRows = 10;    // percent of the height
    std::int32_t spaceBetweenColumns = 10; // percent of the width
    std::int32_t spaceBetweenNotes = 3;    // pixels
    std::string description;               // a double quote at either end removed, ANSI text
    // "ShadowStyle", "drop", "outline" or "box" in quotes; anything else keeps the drop shadow.
    ShadowStyle shadowStyle = ShadowStyle::Drop;
    // "CutLongNotes": when the notes do not fit at the minimum font height, the widest are cut
    // with an ellipsis until they fit, and the overlay hides only when not even one character
    // of each can stay.
    bool cutLongNotes = false;
    // "BurnedInShadowStyle", a style name in quotes: the style of a data set whose Burned In
    // Annotation (0028,0301) is "YES". Nothing (absent or no style): the configured style.
    std::optional<ShadowStyle> burnedInShadowStyle;
    // "HideEmptyViewerNotes": a viewer note without a value takes no line.
    bool hideEmptyViewerNotes = false;
    // "WindowSignificantDigits", 1 to kMostWindowSignificantDigits: WC and WW are written with
    // that many significant digits; nothing (absent, not a number or out of range): "0.00".
    std::optional<std::int32_t> windowSignificantDigits;

    bool operator==(const GeneralSettings&) const = default;
};

// "Decimals" counts from 0 to this.
inline constexpr std::int32_t kMostDecimals = 6;

// How an entry shows each of its values ("ValueFormat"): an Age String such as "036Y" as
// "36 y" (M months, W weeks, D days), or a number of milliseconds as a duration ("20 min 10 s").
enum class ValueFormat { Age, Duration };

// The text that names a format in "ValueFormat", without its quotes, and the format a text names.
std::string_view ValueFormatName(ValueFormat format);
std::optional<ValueFormat> ValueFormatNamed(std::string_view text);

// One pair of "ValueMap": a stored value and the text shown for it.
struct ValueMapping {
    std::string stored; // compared with a value trimmed, letter case as written; ANSI text
    std::string shown;  // ANSI text

    bool operator==(const ValueMapping&) const = default;
};

// One visit of a section by the walk.
struct SectionVisit {
    enum class Kind {
        NoTag,     // neither "NumberOfTags" nor "Tag": the visit yields nothing
        SingleTag, // "Tag"
        TagList,   // "NumberOfTags" with Tag0, Tag1, ... (it wins over "Tag")
    };

    std::string name;        // as written in the file
    std::size_t section = 0; // index in IniFile::Sections() of the section this visit reads:
                             // the last of its name
    Kind kind = Kind::NoTag;
    // The Modality the entry applies to; nothing (absent or empty key): every data set.
    std::optional<std::string> modality;
    std::int32_t numberOfTags = 0; // for a TagList
    // The tags to try, in order; keys that read as 0 (or are absent) are left out, so a
    // TagList holds only the Tag<i> keys the section has with i below NumberOfTags.
    std::vector<std::uint32_t> tags;
    std::string descriptor;       // ANSI text
    std::string defaultValue;     // ANSI text, shown when no tag gives a value
    std::string location;         // as read, unquoted
    std::optional<Corner> corner; // nothing: the entry is dropped
    bool samePosition = false;
    bool mpr = false;
    // "HideWhenEmpty": when no tag gives a value and there is no default value, the entry takes
    // no line; as a part of a line (SamePosition) it adds nothing, and when a line's first part
    // is hidden its next part begins the line.
    bool hideWhenEmpty = false;
    // "Decimals", 0 to kMostDecimals: the numbers of a value from the data set are rounded to
    // that many decimals. Nothing when the key is absent, not a number or out of range.
    std::optional<std::int32_t> decimals;
    std::string suffix; // "Suffix", ANSI text after a value from the data set; empty: none
    // "ValueMap", "STORED=SHOWN|STORED=SHOWN" in quotes: a value that reads as STORED shows as
    // SHOWN. Pairs without "=" or with an empty STORED are left out.
    std::vector<ValueMapping> valueMap;
    // "EmptyValues", "V|V" in quotes: values that count as none. A number matches the same
    // number however written ("0" matches "0.0" and "-0"), any other text matches as written.
    std::vector<std::string> emptyValues;
    // "Separator", in quotes: the values of a multi-valued element are joined by it, empty and
    // repeated ones left out. Nothing: the values keep their backslashes.
    std::optional<std::string> separator;
    std::optional<ValueFormat> valueFormat; // "ValueFormat", "age" or "duration" in quotes

    bool operator==(const SectionVisit&) const = default;
    bool IsTagEntry() const { return kind != Kind::NoTag; }
    // Whether the values of the entry are read one by one (ValueMap, EmptyValues, Separator,
    // ValueFormat); without these keys a value shows as one text.
    bool ReadsEachValue() const {
        return !valueMap.empty() || !emptyValues.empty() || separator || valueFormat;
    }
    // Whether the entry applies to a data set whose Modality reads as `dataSetModality` (the
    // value's text, empty without one): both without the bytes up to 32 at their ends, they are
    // the same text, ASCII letter case aside ("ct" as some converters write is CT).
    bool AppliesTo(std::string_view dataSetModality) const;
};

// Where an entry's note goes for one Modality.
struct Placement {
    const SectionVisit* visit;
    Corner corner;
    bool joinsLastNote; // SamePosition with an earlier note in the corner: one line with it
};

struct ConfigurationPlan {
    GeneralSettings general;
    std::vector<SectionVisit> visits; // every section visit in file order

    // The entries that make notes for a data set of this Modality, in file order.
    std::vector<Placement> PlacementsFor(std::string_view dataSetModality) const;
};

// The plan of a parsed file. Its cost is bounded by the keys the file has, whatever counts they
// name.
ConfigurationPlan PlanConfiguration(const IniFile& file);
// Its General settings alone, as the plan has them.
GeneralSettings PlanGeneralSettings(const IniFile& file);

// A "Decimals" value as the plan reads it: nothing when it is not a number from 0 to
// kMostDecimals, and the key is then ignored.
std::optional<std::int32_t> DecimalsOf(std::string_view value);

// The parts of a list key ("ValueMap", "EmptyValues"): the text between "|", each trimmed;
// empty parts are left out.
std::vector<std::string> ListParts(std::string_view value);
// A "WindowSignificantDigits" value as the plan reads it: nothing when it is not a number from
// 1 to kMostWindowSignificantDigits, and the key is then ignored.
std::optional<std::int32_t> WindowSignificantDigitsOf(std::string_view value);

// Whether the plan reads a key of that name (letter case aside): the settings only in the
// section "General", the entry keys (Tag<i> included) in every section.
bool IsPlannedKey(std::string_view key, bool inGeneral);

// The index i of a key that reads as "Tag" followed by i in decimal (letter case aside, as
// lookups compare): "Tag0", "tag12"; nothing for "Tag", "Tag01", "Tag-1" or "Tags".
std::optional<std::int32_t> TagKeyIndex(std::string_view key);

} // namespace vuveza::config
