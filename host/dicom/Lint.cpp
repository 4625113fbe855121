/*
 * Turns a parsed ini configuration into a text report of what each section yields and which of its
 * keys will not act as written. LintConfiguration loads the tag dictionary, has the plan made and
 * walks its visits: Describe words what an entry does, SectionChecks sets the raw entries against
 * what the plan made of them. Problems go to one counter passed by reference, so the total printed
 * last covers [General] and the other sections alike. Stack then sorts the notes of a Modality
 * into corners, as indices into the plan's visits, and DescribeStacks writes them out.
 */
#include "host/dicom/DicomReadingFunctions.h"

#include "DataDictionary.h"
#include "host/dataset/HostElements.h"
#include "platform/text.h"
#include "vuveza/ViewerNotes.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dctag.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace vuveza::host {

using namespace vuveza::config;

namespace {

// A text of the configuration in quotes: the component reads it in the ANSI code page (a
// default.ini may hold "\xB5As"), the report is UTF-8.
std::string Quoted(std::string_view text) {
    using namespace vuveza::platform;
    // When the conversion gives nothing, value_or leaves an empty pair of quotes and the report
    // goes on.
    return "\"" + Utf16ToUtf8(MultiByteToUtf16(CP_ACP, text).value_or(std::u16string())) + "\"";
}

// The tag, its name, and what the host's data set does with it (host/dataset's HostElements.h).
std::string TagText(std::uint32_t tag) {
    // The shift and the mask leave at most four hex digits for each half, so 0x00100020 gives
    // "(0010,0020)": eleven characters and the closing zero fit in 16.
    char text[16];
    std::snprintf(text, sizeof text, "(%04X,%04X)", tag >> 16, tag & 0xFFFF);
    // The host's own elements take their name from the host's table and return before the
    // dictionary is asked. Elements the host only adds to its data set keep their dictionary name
    // and get a remark at the end.
    if (const auto* own = host::FindHostElement(tag); own && own->hostsOwn)
        return std::string(text) + " " + std::string(own->name) + ", the host's own (private " +
               "creator " + Quoted(host::kHostPrivateCreator) + "): " + std::string(own->says);
    DcmTag known(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    const char* name = known.getTagName();
    // DCMTK answers "Unknown Tag & Data" for a tag it cannot find, so this text is the test for an
    // unknown tag here, in NeverNumeric and in MayHold.
    std::string named = std::string(text) + (name && std::string(name) != "Unknown Tag & Data"
                                                 ? std::string(" ") + name
                                                 : std::string(" (not in the DICOM dictionary)"));
    if (const auto* added = host::FindHostElement(tag))
        named += " (in the host's data set " + std::string(added->says) + ")";
    return named;
}

// The VRs of binary numbers and of numbers written as text.
bool IsNumberVr(DcmEVR vr) {
    // EVR_xs, DCMTK's internal VR for "US or SS", is not in this list. NeverNumeric names it
    // separately, and MayHold takes any text for such a tag.
    switch (vr) {
    case EVR_DS:
    case EVR_IS:
    case EVR_FD:
    case EVR_FL:
    case EVR_SL:
    case EVR_SS:
    case EVR_UL:
    case EVR_US:
    case EVR_SV:
    case EVR_UV:
        return true;
    default:
        return false;
    }
}

// Whether the dictionary gives the tag a VR that never holds a number; false for a tag it does
// not know (private ones), which may hold anything.
bool NeverNumeric(std::uint32_t tag) {
    DcmTag known(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    const DcmEVR vr = known.getEVR();
    // UN and an unknown VR say nothing about the content, so they count as possibly numeric. Doubt
    // has to end in false, because the callers report a problem when this is true for all tags of
    // an entry.
    if (IsNumberVr(vr) || vr == EVR_xs || vr == EVR_UNKNOWN || vr == EVR_UN)
        return false;
    return std::string(known.getTagName()) != "Unknown Tag & Data";
}

// The style names ShadowStyle and BurnedInShadowStyle take, for messages: "drop", "outline" or
// "box".
std::string StyleNames() {
    const ShadowStyle styles[] = {ShadowStyle::Drop, ShadowStyle::Outline, ShadowStyle::Box};
    std::string names;
    // The joining word goes before a name, " or " before the last one, so a style added to the
    // array needs no change in the loop.
    for (std::size_t i = 0; i < std::size(styles); ++i)
        names += (i == 0                       ? ""
                  : i + 1 == std::size(styles) ? " or "
                                               : ", ") +
                 Quoted(ShadowStyleName(styles[i]));
    return names;
}

// Whether a tag may hold more than one value, by its dictionary's value multiplicity; true for
// a tag the dictionary does not know.
bool MayHoldSeveralValues(std::uint32_t tag) {
    // The entry belongs to the dictionary, so its multiplicity is read before rdunlock. A return
    // between the two calls would leave the read lock held.
    const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
    const DcmDictEntry* entry = dictionary.findEntry(
        DcmTagKey(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag)), nullptr);
    // DCMTK stores an unlimited multiplicity as a value other than 1, so this one test covers both
    // it and fixed maxima such as 2 or 3.
    const bool several = entry == nullptr || entry->getVMMax() != 1;
    dcmDataDict.rdunlock();
    return several;
}

// Takes an optional sign, digits with at most one point, and an optional exponent, and the whole
// text has to be used up. "-1.5e3", "5." and ".5" pass; an empty text, ".", "1e" and " 5" fail.
// Blanks are not trimmed, so a padded number is refused.
bool IsDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            ++digits;
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // Marks where the digits of the exponent have to begin. In "2e+" this is 3 and i stays at
        // 3, so the number is refused.
        const std::size_t exponent = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
            ++i;
        if (i == exponent)
            return false;
    }
    return digits > 0 && i == text.size();
}

// Whether a value may stand in a tag, by the rules of the VR its dictionary gives it: code
// strings, numbers and ages have a form; any other VR (and a tag the dictionary does not know)
// may hold anything.
bool MayHold(std::uint32_t tag, std::string_view value) {
    DcmTag known(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    if (std::string(known.getTagName()) == "Unknown Tag & Data")
        return true;
    // all_of is true for an empty text, so an empty value may stand in a CS tag, while the IS, AS
    // and DS cases refuse it.
    const auto all = [&](auto allowed) { return std::all_of(value.begin(), value.end(), allowed); };
    switch (known.getEVR()) {
    case EVR_CS:
        return value.size() <= 16 && all([](char c) {
                   return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
               });
    case EVR_IS:
        // IsDecimalNumber allows a point and an exponent, which an integer string may not have:
        // "12" passes, "1.2" and "1e3" are refused by the search.
        return value.size() <= 12 && IsDecimalNumber(value) &&
               value.find_first_of(".eE") == std::string_view::npos;
    case EVR_AS:
        // The length has to be tested first, since begin() + 3 and value[3] need four characters.
        // "045Y" passes; "45Y" is too short and "045y" has a small letter.
        return value.size() == 4 &&
               std::all_of(value.begin(), value.begin() + 3,
                           [](char c) { return c >= '0' && c <= '9'; }) &&
               std::string_view("DWMY").find(value[3]) != std::string_view::npos;
    case EVR_DS:
        return value.size() <= 16 && IsDecimalNumber(value);
    default:
        // Other number VRs are checked for form and not for range, so "70000" may stand in a US
        // tag. A VR without a rule here takes any text.
        return !IsNumberVr(known.getEVR()) || IsDecimalNumber(value);
    }
}

// The tags of an entry with their VRs, for messages.
std::string TagsWithVr(const std::vector<std::uint32_t>& tags) {
    std::string text;
    for (const std::uint32_t tag : tags) {
        DcmTag known(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
        text += (text.empty() ? "" : ", ") + TagText(tag) + " (" + known.getVRName() + ")";
    }
    return text;
}

// The problems a plan cannot show, read from the raw entries of one section as lookups see
// them: text that lost its quotes, numbers that are not numbers, keys nobody reads or that a
// later key hides.
class SectionChecks {
public:
    // Keeps references only, so all four arguments have to outlive the object. The section has to
    // be the one the ini finds under its name: Find looks up by that name, and Keys and Entry
    // compare the address it returns with the entries of section_. With a hidden section of the
    // same name, its entries would all look hidden.
    SectionChecks(const IniFile& ini, const IniFile::Section& section, std::string& out,
                  int& problems)
        : ini_(ini), section_(section), out_(out), problems_(problems) {}

    // Of several entries with one key this gives the one the reader uses; null when the key is
    // absent, which the checks take as nothing to report.
    const IniFile::Entry* Find(std::string_view key) const {
        return ini_.FindEntry(section_.name, key);
    }

    // Writing the line and counting it happen together, so the total agrees with the lines
    // printed. The indent puts the problem under the section's own line.
    void Problem(int line, const std::string& text) {
        out_ += "    line " + std::to_string(line) + ": " + text + "\n";
        ++problems_;
    }

    // A quoted text key loses its first and last character, quotes or not.
    void QuotedText(std::string_view key) {
        const auto* entry = Find(key);
        if (!entry)
            return;
        const std::string& value = entry->value;
        // An empty value has nothing to lose and passes. The size test catches a lone quote, which
        // would otherwise be both the first and the last character. An unquoted Name is reported
        // as reading "am".
        if (!value.empty() && (value.size() < 2 || value.front() != '"' || value.back() != '"'))
            Problem(entry->line, std::string(key) + "=" + value +
                                     " is not in double quotes: the reader drops its first and "
                                     "last character, so it reads as " +
                                     Quoted(IniFile::Unquote(value)));
    }

    // The fallback goes into the message and nowhere else, so callers have to pass the value the
    // plan uses when the text cannot be read. A missing key is no problem.
    void Number(std::string_view key, std::int32_t fallback) {
        const auto* entry = Find(key);
        if (entry && !IniFile::ParseInteger(entry->value))
            Problem(entry->line, std::string(key) + "=" + entry->value +
                                     " is not a number (decimal, or hex after 0x or $, never "
                                     "quoted): it counts as its default, " +
                                     std::to_string(fallback));
    }

    // Walks the raw entries, not the plan, because keys that are unknown or hidden leave no trace
    // there. An entry can be reported for both reasons.
    void Keys(bool general) {
        for (const auto& entry : section_.entries) {
            if (entry.key.empty())
                continue;
            if (!IsPlannedKey(entry.key, general))
                Problem(entry.line, "key " + entry.key + " is not one the component reads");
            if (const auto* seen = Find(entry.key); seen != &entry)
                Problem(entry.line, "key " + entry.key + " is hidden by the one at line " +
                                        std::to_string(seen->line) + " (the last one counts)");
        }
    }

    // Checks one section against its visit. Modality comes before the switch, so it is checked for
    // a section without a tag too. NoTag then returns, since the remaining keys cannot act when
    // there is no note.
    void Entry(const SectionVisit& visit) {
        if (const auto* entry = Find(key::kModality); entry && !entry->value.empty()) {
            QuotedText(key::kModality);
            CheckModality(entry->line, visit);
        }
        // In the SingleTag case this pointer is used without a test, so that kind has to mean that
        // the section holds a Tag key. In the same way, TagList has to mean that NumberOfTags is
        // present.
        const auto* single = Find(key::kTag);
        switch (visit.kind) {
        case SectionVisit::Kind::NoTag:
            if (Find(key::kLocation) || Find(key::kDescriptor) || Find(key::kDefaultValue))
                Problem(section_.line, "[" + section_.name +
                                           "] looks like an entry but has no Tag or "
                                           "NumberOfTags: it yields no note");
            return;
        case SectionVisit::Kind::TagList: {
            const std::int32_t n = visit.numberOfTags;
            Number(key::kNumberOfTags, 0);
            if (single)
                Problem(single->line, "Tag is not read: NumberOfTags is present");
            if (n <= 0)
                Problem(Find(key::kNumberOfTags)->line,
                        "NumberOfTags " + std::to_string(n) +
                            " tries no tag: the note always shows its DefaultValue");
            std::set<std::int32_t> present;
            for (const auto& entry : section_.entries) {
                const auto index = TagKeyIndex(entry.key);
                // Keys has already reported hidden duplicates. Skipping them here means a repeated
                // Tag<i> is checked once, on the entry that is read.
                if (!index || Find(entry.key) != &entry)
                    continue;
                // With NumberOfTags=2, Tag0 and Tag1 are checked and noted as present, while Tag2
                // is reported as not read.
                if (*index < n) {
                    Number(entry.key, 0);
                    BinaryTag(entry);
                    present.insert(*index);
                } else {
                    Problem(entry.line,
                            entry.key + " is not read: NumberOfTags is " + std::to_string(n));
                }
            }
            // Returns at once for a count of zero or less, which has its own message above.
            MissingTagKeys(n, present);
            break;
        }
        case SectionVisit::Kind::SingleTag:
            Number(key::kTag, 0);
            if (visit.tags.empty())
                Problem(single->line, "Tag 0 is no tag: the note always shows its DefaultValue");
            BinaryTag(*single);
            break;
        }
        QuotedText(key::kDescriptor);
        QuotedText(key::kDefaultValue);
        QuotedText(key::kLocation);
        // Reported only when there is a Location key that names no corner. For an entry without
        // the key, Describe says "no Location" and nothing is counted.
        if (const auto* location = Find(key::kLocation); location && !visit.corner)
            Problem(location->line, "the entry is dropped: " + NoCorner(visit));
        Number(key::kSamePosition, 0);
        Number(key::kMPR, 0);
        Readability(visit);
        ValueKeys(visit);
    }

    // ValueMap, EmptyValues, Separator and ValueFormat: parts that read as nothing, values the
    // entry's tags can never hold, and keys that cannot act on its tags.
    void ValueKeys(const SectionVisit& visit) {
        for (const std::string_view key :
             {key::kValueMap, key::kEmptyValues, key::kSeparator, key::kValueFormat})
            QuotedText(key);
        if (const auto* map = Find(key::kValueMap)) {
            // The raw text is split again because parts that cannot be read are missing from
            // visit.valueMap. "=Other" is reported, since nothing stands before the sign; "M="
            // passes, as only the stored side has to hold something.
            for (const std::string& part : ListParts(IniFile::Unquote(map->value))) {
                const std::size_t equals = part.find('=');
                if (equals == std::string::npos ||
                    platform::TrimControlsAndBlanks(std::string_view(part).substr(0, equals))
                        .empty())
                    Problem(map->line, "ValueMap part " + Quoted(part) +
                                           " is not STORED=SHOWN: it is left out");
            }
            if (visit.valueMap.empty())
                Problem(map->line, "ValueMap maps no value");
            for (const ValueMapping& mapping : visit.valueMap)
                NeverHeld(map->line, key::kValueMap, mapping.stored, visit);
        }
        if (const auto* empty = Find(key::kEmptyValues)) {
            if (visit.emptyValues.empty())
                Problem(empty->line, "EmptyValues reads as empty: no value counts as none");
            for (const std::string& value : visit.emptyValues)
                NeverHeld(empty->line, key::kEmptyValues, value, visit);
        }
        // One tag that may hold several values, or that the dictionary does not know, is enough to
        // say nothing. The test for an empty list is needed because none_of is true for one.
        if (const auto* separator = Find(key::kSeparator);
            separator && !visit.tags.empty() &&
            std::none_of(visit.tags.begin(), visit.tags.end(), MayHoldSeveralValues))
            Problem(separator->line,
                    "Separator on tags that hold one value only: " + TagsWithVr(visit.tags));
        const auto* format = Find(key::kValueFormat);
        if (!format)
            return;
        // Leaves early for a name that is not known, so Suffix is not compared with a format that
        // is ignored.
        if (!visit.valueFormat) {
            Problem(format->line, "ValueFormat " + Quoted(IniFile::Unquote(format->value)) +
                                      " is neither " + Quoted(ValueFormatName(ValueFormat::Age)) +
                                      " nor " + Quoted(ValueFormatName(ValueFormat::Duration)) +
                                      ": the key is ignored");
            return;
        }
        const bool age = visit.valueFormat == ValueFormat::Age;
        // For an age, two probes are made: "036Y" has the form of an AS value, and "x" shows
        // whether the tag takes free text. AS accepts the first and refuses the second; DS already
        // refuses the first. For a duration it is enough that the dictionary does not rule out a
        // number.
        const auto cannotHold = [&](std::uint32_t tag) {
            return age ? !MayHold(tag, "036Y") || MayHold(tag, "x") : NeverNumeric(tag);
        };
        if (!visit.tags.empty() && std::all_of(visit.tags.begin(), visit.tags.end(), cannotHold))
            Problem(format->line, "ValueFormat " + Quoted(ValueFormatName(*visit.valueFormat)) +
                                      " on tags that never hold " +
                                      (age ? "an age (AS)" : "a number") + ": " +
                                      TagsWithVr(visit.tags));
        if (const auto* suffix = Find(key::kSuffix); suffix && !visit.suffix.empty())
            Problem(suffix->line, "Suffix " + Quoted(visit.suffix) + " follows a value that " +
                                      "ValueFormat writes with its unit");
    }

    // HideWhenEmpty, Decimals and Suffix: values that are ignored, and keys that cannot act.
    void Readability(const SectionVisit& visit) {
        Number(key::kHideWhenEmpty, 0);
        QuotedText(key::kSuffix);
        const auto* decimals = Find(key::kDecimals);
        // Decimals does not go through Number: an empty visit.decimals stands both for text that
        // is no number and for one out of range, and this message covers the two.
        if (decimals && !visit.decimals)
            Problem(decimals->line, "Decimals=" + decimals->value + " is not a number from 0 to " +
                                        std::to_string(kMostDecimals) + ": the key is ignored");
        const auto* suffix = Find(key::kSuffix);
        if (suffix && visit.suffix.empty())
            Problem(suffix->line, "Suffix reads as empty: nothing follows the value");
        if (const auto* hide = Find(key::kHideWhenEmpty);
            hide && visit.hideWhenEmpty && !visit.defaultValue.empty())
            Problem(hide->line, "HideWhenEmpty never hides this entry: its DefaultValue " +
                                    Quoted(visit.defaultValue) + " shows when no tag has a value");
        // True when the plan took at least one of the two keys. With Decimals=abc and Suffix="
        // mm", visit.decimals is empty, so the message below names Suffix and gives its line; when
        // both were taken it names Decimals. The suffix pointer is used only when the plan has a
        // suffix, which comes from that key.
        const bool numeric = visit.decimals || !visit.suffix.empty();
        if (numeric && !visit.tags.empty() &&
            std::all_of(visit.tags.begin(), visit.tags.end(), NeverNumeric))
            Problem((decimals && visit.decimals ? decimals : suffix)->line,
                    std::string(visit.decimals ? key::kDecimals : key::kSuffix) +
                        " on tags that never hold a number: " + TagsWithVr(visit.tags));
    }

    // Reads the raw keys of [General] beside the settings the plan made of them. The fallbacks
    // come from a default GeneralSettings, so the messages follow when a default changes.
    void General(const GeneralSettings& general) {
        const GeneralSettings defaults;
        Number(key::kMinFontHeight, defaults.minFontHeight);
        Number(key::kMaxFontHeight, defaults.maxFontHeight);
        Number(key::kFontWeight, defaults.fontWeight);
        QuotedText(key::kFontName);
        QuotedText(key::kShadowStyle);
        if (const auto* style = Find(key::kShadowStyle); style) {
            const std::string read = IniFile::Unquote(style->value);
            if (!ShadowStyleNamed(read))
                Problem(style->line, "ShadowStyle " + Quoted(read) + " is not " + StyleNames() +
                                         ": the drop shadow is used");
        }
        QuotedText(key::kBurnedInShadowStyle);
        if (const auto* style = Find(key::kBurnedInShadowStyle); style) {
            const std::string read = IniFile::Unquote(style->value);
            // A name that cannot be read ends in this branch, so the comparison with ShadowStyle
            // is made only for a style that was understood.
            if (!ShadowStyleNamed(read))
                Problem(style->line, "BurnedInShadowStyle " + Quoted(read) + " is not " +
                                         StyleNames() + ": images with burned-in text get " +
                                         "ShadowStyle too");
            else if (general.burnedInShadowStyle == general.shadowStyle)
                Problem(style->line, "BurnedInShadowStyle is ShadowStyle: it changes nothing");
        }
        Number(key::kCutLongNotes, 0);
        Number(key::kHideEmptyViewerNotes, 0);
        Number(key::kFontColor, static_cast<std::int32_t>(defaults.fontColor));
        Number(key::kSpaceBetweenRows, defaults.spaceBetweenRows);
        Number(key::kSpaceBetweenColumns, defaults.spaceBetweenColumns);
        Number(key::kSpaceBetweenNotes, defaults.spaceBetweenNotes);
        // Compares the settings in effect, not the keys: one key alone can cross the default of
        // the other. As either key may be absent, the problem is given at the line of the section.
        if (general.minFontHeight > general.maxFontHeight)
            Problem(section_.line, "MinFontHeight is above MaxFontHeight");
        if (const auto* digits = Find(key::kWindowSignificantDigits);
            digits && !general.windowSignificantDigits)
            Problem(digits->line, "WindowSignificantDigits=" + digits->value +
                                      " is not a number from 1 to " +
                                      std::to_string(kMostWindowSignificantDigits) +
                                      ": WC and WW keep their two decimals");
    }

    // Why an entry has no corner.
    std::string NoCorner(const SectionVisit& visit) const {
        // Used by Describe as well as by Entry, so the report gives the same reason in the entry's
        // description and in its problem.
        return Find(key::kLocation) ? "Location " + Quoted(visit.location) +
                                          " names no corner: TLC, TRC, BLC or BRC, in capitals"
                                    : "no Location";
    }

private:
    // A value of ValueMap or EmptyValues that none of the entry's tags can hold never matches.
    void NeverHeld(int line, std::string_view key, const std::string& value,
                   const SectionVisit& visit) {
        // It takes just one tag that may hold the value to say nothing, and an unknown tag may
        // hold anything. On a CS tag "male" is reported because of its small letters, "M" is not.
        if (visit.tags.empty() ||
            std::any_of(visit.tags.begin(), visit.tags.end(),
                        [&](std::uint32_t tag) { return MayHold(tag, value); }))
            return;
        Problem(line, std::string(key) + " value " + Quoted(value) + " can never stand in " +
                          TagsWithVr(visit.tags) + ": it never matches");
    }

    // NumberOfTags counts tries: a Tag<i> below it that the section lacks is a try that never
    // happens, usually a key lost in editing. Told for the first few, so a huge count costs no
    // more than the keys the section has.
    void MissingTagKeys(std::int32_t count, const std::set<std::int32_t>& present) {
        constexpr std::size_t kNamed = 5;
        // Past this test present is smaller than count, so missing is at least 1 and the names
        // below are not empty.
        if (count <= 0 || present.size() >= static_cast<std::size_t>(count))
            return;
        const std::int64_t missing = static_cast<std::int64_t>(count) - std::ssize(present);
        std::string names;
        std::size_t named = 0;
        // With a count of 10 and Tag0 and Tag1 present, 8 are missing: Tag2 to Tag6 are named,
        // then " and 3 more". The loop ends at the fifth name, so it passes over no more indices
        // than the present ones plus five.
        for (std::int32_t i = 0; i < count && named < kNamed; ++i)
            if (!present.count(i))
                names += (named++ ? ", " : "") + std::string(key::kTag) + std::to_string(i);
        if (missing > static_cast<std::int64_t>(named))
            names += " and " + std::to_string(missing - static_cast<std::int64_t>(named)) + " more";
        Problem(Find(key::kNumberOfTags)->line,
                "NumberOfTags is " + std::to_string(count) + " but " + names +
                    (missing == 1 ? " is" : " are") + " missing: the note tries only the " +
                    std::to_string(present.size()) + " tag" + (present.size() == 1 ? "" : "s") +
                    " present");
    }

    // Pixel data, overlay planes and other OB/OW/UN values are bytes, not text: a note would
    // show them as a hex dump.
    void BinaryTag(const IniFile::Entry& entry) {
        const auto tag = IniFile::ParseInteger(entry.value);
        // Text that is no number is left to Number, and 0 names no tag, so neither has a VR to
        // look up.
        if (!tag || *tag == 0)
            return;
        // Unsigned, so that the shift gives the group without a sign: 0x7FE00010 splits into group
        // 7FE0 and element 0010.
        const auto value = static_cast<std::uint32_t>(*tag);
        const DcmTag known(static_cast<Uint16>(value >> 16), static_cast<Uint16>(value & 0xFFFF));
        const DcmEVR vr = known.getEVR();
        // EVR_UNKNOWN is not in the list, so a tag whose VR the dictionary cannot give is not
        // reported as binary.
        const bool binary = vr == EVR_OB || vr == EVR_OW || vr == EVR_ox || vr == EVR_UN ||
                            vr == EVR_OF || vr == EVR_OD || vr == EVR_OL || vr == EVR_OV ||
                            vr == EVR_px || vr == EVR_pixelSQ;
        // The dictionary's internal VRs for pixel data and overlays stand for OB or OW.
        const bool eitherWidth = vr == EVR_ox || vr == EVR_px || vr == EVR_pixelSQ;
        if (binary)
            Problem(entry.line, entry.key + "=" + entry.value + " is " + TagText(value) +
                                    ", whose value is binary (" +
                                    (eitherWidth ? "OB or OW" : known.getVRName()) +
                                    "): the note would show its bytes as a hex dump");
    }

    // The plan compares both Modality texts trimmed and without letter case; a valid one is a
    // code string of at most 16 characters.
    void CheckModality(int line, const SectionVisit& visit) {
        // The text is kept in a named string because the trimmed view may point into it; a
        // temporary would be gone by the next line. Entry skips a raw value that is empty, so the
        // empty branch below is for texts such as a bare pair of quotes.
        const std::string written = visit.modality.value_or("");
        const std::string_view modality = vuveza::platform::TrimControlsAndBlanks(written);
        if (modality.empty())
            Problem(line, "Modality reads as empty: the entry applies only to images without a "
                          "Modality");
        else if (modality.size() > 16)
            Problem(line, "Modality " + Quoted(modality) +
                              " can never match a valid image: Modality is at most 16 characters");
    }

    const IniFile& ini_;
    const IniFile::Section& section_;
    std::string& out_;
    int& problems_;
};

// Builds one line from the visit, that is, from what the plan understood and not from the raw
// keys. An entry without a tag or without a corner ends early with "nothing" and the reason, as
// its other keys have no effect. It counts no problem; checks is needed for the wording of
// NoCorner.
std::string Describe(const SectionVisit& visit, const SectionChecks& checks) {
    std::string text =
        visit.modality ? "for Modality " + Quoted(*visit.modality) : "for every Modality";
    if (!visit.IsTagEntry())
        return text + ": nothing (no Tag or NumberOfTags)";
    if (!visit.corner)
        return text + ": nothing (" + checks.NoCorner(visit) + ")";
    text += ": a note in " + std::string(CornerName(*visit.corner));
    if (visit.samePosition)
        text += " (on the line of the corner's last note, if it has one)";
    text += ", descriptor " + Quoted(visit.descriptor);
    if (visit.tags.empty()) {
        text += ", no tag";
    } else {
        text += visit.tags.size() > 1 ? ", tags tried in order " : ", tag ";
        for (std::size_t i = 0; i < visit.tags.size(); ++i)
            text += (i ? ", " : "") + TagText(visit.tags[i]);
    }
    if (!visit.defaultValue.empty())
        text += ", default " + Quoted(visit.defaultValue);
    if (visit.decimals)
        text += ", numbers with " + std::to_string(*visit.decimals) + " decimals";
    if (!visit.suffix.empty())
        text += ", suffix " + Quoted(visit.suffix);
    if (!visit.valueMap.empty())
        text += ", " + std::to_string(visit.valueMap.size()) + " value" +
                (visit.valueMap.size() == 1 ? "" : "s") + " mapped";
    if (!visit.emptyValues.empty()) {
        text += ", none when";
        for (std::size_t i = 0; i < visit.emptyValues.size(); ++i)
            text += (i ? " or " : " ") + Quoted(visit.emptyValues[i]);
    }
    if (visit.separator)
        text += ", parts joined by " + Quoted(*visit.separator);
    if (visit.valueFormat)
        text += visit.valueFormat == ValueFormat::Age ? ", shown as an age"
                                                      : ", milliseconds shown as a duration";
    if (visit.hideWhenEmpty)
        text += ", no line when empty";
    return text;
}

// The switch has no default, so a compiler can warn when a style is added without words. The empty
// text at the end serves a value that is none of the enumerators.
std::string StyleWords(ShadowStyle style) {
    switch (style) {
    case ShadowStyle::Drop:
        return "drop shadow";
    case ShadowStyle::Outline:
        return "outlined";
    case ShadowStyle::Box:
        return "boxed";
    }
    return {};
}

// Writes the settings in effect on one line, then has the raw keys of the section checked. The
// checks write into the same text, so their problems stand right below that line.
void DescribeGeneral(const IniFile& ini, const GeneralSettings& general, std::string& out,
                     int& problems) {
    char colour[16];
    // The lowest byte is red: 255 prints as 0x0000FF, pure red. %06X sets a minimum width, and
    // even eight digits would fit the buffer.
    std::snprintf(colour, sizeof colour, "0x%06X", static_cast<unsigned>(general.fontColor));
    const std::string settings =
        "font " + (general.fontFace ? Quoted(*general.fontFace) : "(the system's default)") +
        " from " + std::to_string(general.maxFontHeight) + " down to " +
        std::to_string(general.minFontHeight) + " px, weight " +
        std::to_string(general.fontWeight) + ", colour " + colour + " (0xBBGGRR), gaps " +
        std::to_string(general.spaceBetweenRows) + "% of the height, " +
        std::to_string(general.spaceBetweenColumns) + "% of the width, " +
        std::to_string(general.spaceBetweenNotes) + " px between notes, " +
        StyleWords(general.shadowStyle) +
        (general.burnedInShadowStyle
             ? ", " + StyleWords(*general.burnedInShadowStyle) + " over burned-in text"
             : "") +
        (general.cutLongNotes ? ", long notes cut" : "") +
        (general.hideEmptyViewerNotes ? ", no line for empty PS and VOI" : "") +
        (general.windowSignificantDigits
             ? ", WC and WW in " + std::to_string(*general.windowSignificantDigits) +
                   " significant digits"
             : std::string()) +
        "\n";
    const IniFile::Section* section = ini.Find(kGeneralSection);
    // Without the section there are no keys to check, so the settings are printed as the plan
    // holds them and no problem is counted.
    if (!section) {
        out += "[General] missing: " + settings;
        return;
    }
    out += "[General] line " + std::to_string(section->line) + ": " + settings;
    SectionChecks(ini, *section, out, problems).General(general);
}

// Groups the placements for one Modality into the lines of each corner, in the order the plan
// gives them.
ModalityStacks Stack(const ConfigurationPlan& plan, const std::string& modality) {
    ModalityStacks stacks{modality, {}};
    for (const Placement& placement : plan.PlacementsFor(modality)) {
        auto& lines = stacks.corners[CornerIndex(placement.corner)];
        // Turns the pointer into an index, so the stacks stay usable when the plan is copied or
        // moved with its report. The subtraction is valid only while placement.visit points into
        // plan.visits.
        const auto visit = static_cast<std::size_t>(placement.visit - plan.visits.data());
        // A joined note goes into the last line of its corner. Visits 2, 3 and 5 in one corner,
        // with 3 joined, give the lines {2, 3} and {5}. back() needs a line to be there, so
        // joinsLastNote may not be set on the first placement of a corner.
        if (placement.joinsLastNote)
            lines.back().visits.push_back(visit);
        else
            lines.push_back({{visit}, {}});
    }
    // Added after the loop, so the viewer's notes come last in the bottom left corner, after the
    // lines of the configuration.
    for (const ViewerNoteLine& viewer : kViewerNotes)
        stacks.corners[CornerIndex(Corner::BottomLeft)].push_back({{}, viewer.name});
    return stacks;
}

// Separates lines with " | " and notes that share a line with " + ", so the lines {2, 3} and {5}
// read "A + B | C". The indices are looked up in plan.visits, so the plan has to be the one the
// stacks were built from.
std::string DescribeStacks(const ConfigurationPlan& plan, const ModalityStacks& stacks) {
    std::string out = "Modality " + Quoted(stacks.modality) + ":\n";
    for (const Corner corner : kCorners) {
        out += "  " + std::string(CornerName(corner)) + ":";
        const auto& lines = stacks.corners[CornerIndex(corner)];
        if (lines.empty())
            out += " nothing";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += i ? " | " : " ";
            if (!lines[i].viewerNote.empty())
                out += "(viewer) " + std::string(lines[i].viewerNote);
            for (std::size_t j = 0; j < lines[i].visits.size(); ++j)
                out += (j ? " + " : "") + plan.visits[lines[i].visits[j]].name;
        }
        out += "\n";
    }
    return out;
}

} // namespace

LintReport LintConfiguration(const IniFile& ini, const std::string& path,
                             const std::vector<std::string>& modalities) {
    // Has to come first: without the dictionary the tags would have neither names nor VRs, and the
    // checks that rest on them would treat them as unknown.
    MakeDataDictionary(); // the tags' names and VRs
    LintReport report;
    report.plan = PlanConfiguration(ini);
    // A reference into the report, as out is below, so the plan is not copied and both fill the
    // object that is returned.
    const ConfigurationPlan& plan = report.plan;
    std::string& out = report.text;
    const auto& sections = ini.Sections();
    out += "configuration " + path + ": " + std::to_string(sections.size()) + " section" +
           (sections.size() == 1 ? "" : "s") + ", read as the component reads it\n";
    DescribeGeneral(ini, plan.general, out, report.problems);

    for (std::size_t i = 0; i < plan.visits.size(); ++i) {
        // Visit i is paired with section i, so the plan has to hold one visit for each section, in
        // the order of the file. visit.section is the index of the section a lookup by that name
        // reaches.
        const SectionVisit& visit = plan.visits[i];
        const IniFile::Section& written = sections[i];
        const IniFile::Section& visible = sections[visit.section];
        const bool isLast = &visible == &written;
        const bool general = ini.Find(kGeneralSection) == &visible;
        // A hidden section's visit reads its visible twin, whose problems are told there.
        std::string body;
        int hiddenProblems = 0;
        // The problems are collected in body first, because whether there are any decides below if
        // the entry's own line is printed, and that line has to stand above them.
        SectionChecks checks(ini, visible, body, isLast ? report.problems : hiddenProblems);
        if (isLast) {
            checks.Keys(general);
            checks.Entry(visit);
        }
        // With files given, entries for other modalities are left out unless they have problems.
        const bool otherModality =
            !modalities.empty() &&
            std::none_of(modalities.begin(), modalities.end(),
                         [&](const std::string& modality) { return visit.AppliesTo(modality); });
        // [General] was already described by DescribeGeneral, so it gets no second line here
        // unless it is also an entry. Its unknown and hidden keys are still checked by Keys above
        // and printed from body.
        const bool generalOnly = general && !visit.IsTagEntry();
        if (!generalOnly && (!otherModality || !body.empty() || !isLast))
            out += "[" + visit.name + "] line " + std::to_string(written.line) + ": " +
                   Describe(visit, checks) + "\n";
        if (isLast) {
            out += body;
        } else {
            out += "    line " + std::to_string(written.line) + ": [" + visit.name +
                   "] is hidden by the section of the same name at line " +
                   std::to_string(visible.line) + ": this visit yields what that one yields\n";
            // Counted here by hand, because the line is written without SectionChecks::Problem.
            ++report.problems;
        }
    }

    // Without files, the stacks of every Modality the configuration names.
    std::vector<std::string> shown = modalities;
    // Entries that yield no note add no Modality, and a text already in the list is not added
    // again. If no entry names a Modality, the list stays empty and no stack is shown.
    if (shown.empty())
        for (const SectionVisit& visit : plan.visits)
            if (visit.IsTagEntry() && visit.modality && visit.corner &&
                std::find(shown.begin(), shown.end(), *visit.modality) == shown.end())
                shown.push_back(*visit.modality);
    for (const std::string& modality : shown) {
        report.stacks.push_back(Stack(plan, modality));
        out += DescribeStacks(plan, report.stacks.back());
    }
    // Written last, when [General], the sections and the hidden ones have all been counted.
    out += std::to_string(report.problems) + " problem" + (report.problems == 1 ? "" : "s") +
           " found\n";
    return report;
}

} // namespace vuveza::host
