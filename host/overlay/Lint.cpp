/*
 * Explains an INI configuration in plain text and counts the lines in it that mislead.
 * LintConfiguration describes the General settings, then visits the sections in file order: a
 * SectionReader turns each into a Yield, and Describe puts that into words. The yields are kept
 * and replayed for each Modality and corner to show how the notes stack up. Problems go to a
 * string and a counter that the caller passes in, so the caller decides whether they are shown and
 * counted.
 */
#include "Lint.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctag.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace vuveza::overlay {
namespace {

std::string Fold(std::string_view text) {
    std::string folded(text);
    // The cast matters: tolower is undefined for negative values, which bytes above 0x7F become
    // where char is signed.
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

bool SameName(std::string_view a, std::string_view b) {
    return Fold(a) == Fold(b);
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The high 16 bits are the group and the low 16 the element, so 0x00100010 prints as (0010,0010)
// followed by its dictionary name. DCMTK answers an unlisted tag with a fixed text instead of a
// name, hence the comparison with that text.
std::string TagText(std::uint32_t tag) {
    char text[16];
    std::snprintf(text, sizeof text, "(%04X,%04X)", tag >> 16, tag & 0xFFFF);
    DcmTag known(static_cast<Uint16>(tag >> 16), static_cast<Uint16>(tag & 0xFFFF));
    const char* name = known.getTagName();
    return std::string(text) + (name && std::string(name) != "Unknown Tag & Data"
                                    ? std::string(" ") + name
                                    : std::string(" (not in the DICOM dictionary)"));
}

// The keys the component reads; anything else in a section is a typo or a note to oneself.
const std::set<std::string>& KnownKeys(bool general) {
    // Keys are listed in lower case because CheckKeys folds a key before looking it up; a capital
    // here would never match.
    static const std::set<std::string> entry = {"modality",     "numberoftags", "tag",
                                                "descriptor",   "defaultvalue", "location",
                                                "sameposition", "mpr"};
    // General accepts the entry keys too, since LintConfiguration also reads that section as an
    // entry that may yield a note.
    static const std::set<std::string> settings = [] {
        std::set<std::string> keys = entry;
        for (const char* key :
             {"minfontheight", "maxfontheight", "fontweight", "fontname", "fontcolor",
              "spacebetweenrows", "spacebetweencolumns", "spacebetweennotes", "description"})
            keys.insert(key);
        return keys;
    }();
    return general ? settings : entry;
}

// The index of a key Tag0, Tag1, ... (any letter case), or nothing.
std::optional<long> TagIndex(std::string_view key) {
    // Needs at least one digit after the prefix and allows nine, so the largest index, 999999999,
    // fits a 32-bit long. Plain Tag is therefore no index and stands in the key list instead.
    if (key.size() <= 3 || !SameName(key.substr(0, 3), "tag") || key.size() > 12)
        return std::nullopt;
    long index = 0;
    for (char c : key.substr(3)) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

// One section as one visit of the component's walk sees it.
struct Yield {
    std::optional<std::string> modality; // nothing: every Modality
    std::string corner;                  // empty: no note
    std::string why;                     // why there is no note
    bool samePosition = false;
    std::string descriptor, defaultValue;
    std::vector<std::uint32_t> tags;
};

// Reads the keys of one section and writes what is misleading about them as it goes, so reading a
// value twice would report its problem twice.
class SectionReader {
public:
    SectionReader(const IniFile::Section& section, std::string& out, int& problems)
        : section_(section), out_(out), problems_(problems) {}

    // There is no early exit: a later entry with the same key, in any letter case, replaces the
    // earlier one. The result points into the section, or is null when the key is absent.
    const IniFile::Entry* Last(std::string_view key) const {
        const IniFile::Entry* found = nullptr;
        for (const auto& entry : section_.entries)
            if (SameName(entry.key, key))
                found = &entry;
        return found;
    }

    // The indent places the line under its section's heading. Text and counter change together, so
    // each line written counts as one problem.
    void Problem(int line, const std::string& text) {
        out_ += "    line " + std::to_string(line) + ": " + text + "\n";
        ++problems_;
    }

    // A quoted text key, read as the component reads it; complains when the quotes are missing.
    std::optional<std::string> Text(std::string_view key) {
        const auto* entry = Last(key);
        if (!entry)
            return std::nullopt;
        const std::string& value = entry->value;
        // An empty value passes without complaint. A lone quote character is caught by the length
        // test, and an unquoted TLC would read as L, which then names no corner.
        if (!value.empty() && (value.size() < 2 || value.front() != '"' || value.back() != '"'))
            Problem(entry->line, std::string(key) + "=" + value +
                                     " is not in double quotes: the reader drops its first and "
                                     "last character, so it reads as " +
                                     Quoted(IniFile::Unquote(value)));
        return IniFile::Unquote(value);
    }

    // An absent key and an unreadable value both give the fallback, but only the unreadable one is
    // a problem.
    std::int32_t Integer(std::string_view key, std::int32_t fallback) {
        const auto* entry = Last(key);
        if (!entry)
            return fallback;
        const auto value = IniFile::ParseInteger(entry->value);
        if (!value) {
            Problem(entry->line, std::string(key) + "=" + entry->value +
                                     " is not a number (decimal, or hex after 0x or $, never "
                                     "quoted): it counts as its default, " +
                                     std::to_string(fallback));
            return fallback;
        }
        return *value;
    }

    void CheckKeys(bool general) {
        std::map<std::string, int> seen;
        for (const auto& entry : section_.entries) {
            const std::string folded = Fold(entry.key);
            if (entry.key.empty())
                continue;
            if (!KnownKeys(general).count(folded) && !TagIndex(entry.key))
                Problem(entry.line, "key " + entry.key + " is not one the component reads");
            if (const auto earlier = seen.find(folded); earlier != seen.end())
                Problem(earlier->second, "key " + entry.key + " is hidden by the one at line " +
                                             std::to_string(entry.line) + " (the last one counts)");
            seen[folded] = entry.line;
        }
    }

    // Works out what the section yields, reporting problems on the way. A yield without a corner
    // produces no note and carries the reason in why.
    Yield ReadEntry() {
        Yield yield;
        // A value with nothing after the equals sign leaves modality unset, which means every
        // Modality. A quoted empty string goes on to Text and becomes an empty Modality, which
        // CheckModality reports.
        if (const auto* entry = Last("Modality"); entry && !entry->value.empty()) {
            yield.modality = Text("Modality");
            CheckModality(entry->line, *yield.modality);
        }
        const auto* count = Last("NumberOfTags");
        const auto* single = Last("Tag");
        if (!count && !single) {
            // LintConfiguration compares this exact text to recognise a General section that holds
            // only settings, so both places must change together.
            yield.why = "no Tag or NumberOfTags";
            // A section with none of these keys is taken for something other than an entry and
            // passes without a problem.
            if (Last("Location") || Last("Descriptor") || Last("DefaultValue"))
                Problem(section_.line, "[" + section_.name +
                                           "] looks like an entry but has no Tag or "
                                           "NumberOfTags: it yields no note");
            return yield;
        }
        // NumberOfTags wins over Tag whenever it is present, even when its value is unreadable and
        // counts as 0.
        if (count) {
            const int n = Integer("NumberOfTags", 0);
            if (single)
                Problem(single->line, "Tag is not read: NumberOfTags is present");
            if (n <= 0)
                Problem(count->line, "NumberOfTags " + std::to_string(n) +
                                         " tries no tag: the note always shows its DefaultValue");
            // Gaps and zero tags are skipped: NumberOfTags=3 with only Tag0 and Tag2 yields those
            // two, in that order. The upper bound limits the work for a huge count, as each step
            // searches the whole section.
            for (int i = 0; i < n && i < 10000; ++i) {
                const std::string key = "Tag" + std::to_string(i);
                if (!Last(key))
                    continue;
                if (const auto tag = Integer(key, 0); tag != 0)
                    yield.tags.push_back(static_cast<std::uint32_t>(tag));
            }
            // The opposite check: with NumberOfTags=2, Tag2 and above are reported, while Tag0 and
            // Tag1 are not.
            for (const auto& entry : section_.entries)
                if (const auto index = TagIndex(entry.key); index && *index >= std::max(n, 0))
                    Problem(entry.line,
                            entry.key + " is not read: NumberOfTags is " + std::to_string(n));
        } else if (const auto tag = Integer("Tag", 0); tag != 0) {
            yield.tags.push_back(static_cast<std::uint32_t>(tag));
        } else {
            Problem(single->line, "Tag 0 is no tag: the note always shows its DefaultValue");
        }
        yield.descriptor = Text("Descriptor").value_or("");
        yield.defaultValue = Text("DefaultValue").value_or("");
        // The corner may stand anywhere in the text, in capitals. With several, the order of the
        // list below decides, not their place in the text: "BRC TLC" gives TLC.
        const auto location = Text("Location");
        for (const char* corner : {"TLC", "TRC", "BLC", "BRC"})
            if (location && location->find(corner) != std::string::npos) {
                yield.corner = corner;
                break;
            }
        if (yield.corner.empty()) {
            yield.why = location ? "Location " + Quoted(*location) +
                                       " names no corner: TLC, TRC, BLC or BRC, in capitals"
                                 : "no Location";
            // A missing Location is explained only in why; one that is present but names no corner
            // is a problem as well.
            if (const auto* entry = Last("Location"))
                Problem(entry->line, "the entry is dropped: " + yield.why);
        }
        yield.samePosition = Integer("SamePosition", 0) != 0;
        // The value is not used; the call is made for the complaint it writes when MPR is not a
        // number.
        Integer("MPR", 0);
        return yield;
    }

private:
    // A data set's Modality is compared after trimming, letter case as stored; Modality is a
    // code string, upper case, at most 16 characters.
    void CheckModality(int line, const std::string& modality) {
        // The empty case must come first, because front and back are undefined on an empty string.
        // At most one of the three problems is reported.
        if (modality.empty())
            Problem(line, "Modality reads as empty: the entry applies only to images without a "
                          "Modality");
        else if (modality.front() == ' ' || modality.back() == ' ')
            Problem(line, "Modality " + Quoted(modality) +
                              " can never match: the image's Modality is compared trimmed");
        else if (std::any_of(modality.begin(), modality.end(),
                             [](char c) { return std::islower(static_cast<unsigned char>(c)); }) ||
                 modality.size() > 16)
            Problem(line, "Modality " + Quoted(modality) +
                              " can never match a valid image: Modality is upper case, at most "
                              "16 characters, and compared exactly");
    }

    // References, not copies: the section, the text and the counter must outlive the reader.
    const IniFile::Section& section_;
    std::string& out_;
    int& problems_;
};

std::string Describe(const Yield& yield) {
    std::string text =
        yield.modality ? "for Modality " + Quoted(*yield.modality) : "for every Modality";
    if (yield.corner.empty())
        return text + ": nothing (" + yield.why + ")";
    text += ": a note in " + yield.corner;
    if (yield.samePosition)
        text += " (on the line of the corner's last note, if it has one)";
    text += ", descriptor " + Quoted(yield.descriptor);
    if (yield.tags.empty()) {
        text += ", no tag";
    } else {
        // The tags stand in index order, the order in which ReadEntry collected them.
        text += yield.tags.size() > 1 ? ", tags tried in order " : ", tag ";
        for (std::size_t i = 0; i < yield.tags.size(); ++i)
            text += (i ? ", " : "") + TagText(yield.tags[i]);
    }
    if (!yield.defaultValue.empty())
        text += ", default " + Quoted(yield.defaultValue);
    return text;
}

void DescribeGeneral(const IniFile& ini, std::string& out, int& problems) {
    const IniFile::Section* general = ini.Find("General");
    if (!general) {
        out += "[General] missing: fonts 8 to 20 px, weight 400, the system's default face, "
               "white, spaces 10% / 10%, 3 px between notes\n";
        return;
    }
    // The settings' problems are listed under the summary line, so they are collected first.
    std::string body;
    SectionReader quiet(*general, body, problems);
    // These defaults are also spelled out in the text for a missing [General] above; change both
    // together.
    const int low = quiet.Integer("MinFontHeight", 8), high = quiet.Integer("MaxFontHeight", 20);
    const int weight = quiet.Integer("FontWeight", 400);
    const auto face = quiet.Text("FontName");
    const int color = quiet.Integer("FontColor", 0xFFFFFF);
    const int rows = quiet.Integer("SpaceBetweenRows", 10);
    const int columns = quiet.Integer("SpaceBetweenColumns", 10);
    const int notes = quiet.Integer("SpaceBetweenNotes", 3);
    char colour[16];
    // The red byte is the lowest: 255 prints as 0x0000FF, which is red. A negative value prints
    // eight digits, which the buffer still holds.
    std::snprintf(colour, sizeof colour, "0x%06X", static_cast<unsigned>(color));
    out += "[General] line " + std::to_string(general->line) + ": font " +
           (face ? Quoted(*face) : std::string("(the system's default)")) + " from " +
           std::to_string(high) + " down to " + std::to_string(low) + " px, weight " +
           std::to_string(weight) + ", colour " + colour + " (0xBBGGRR), gaps " +
           std::to_string(rows) + "% of the height, " + std::to_string(columns) +
           "% of the width, " + std::to_string(notes) + " px between notes\n";
    // Equal heights are accepted. This has to run before body is appended, because Problem writes
    // into body.
    if (low > high)
        quiet.Problem(general->line, "MinFontHeight is above MaxFontHeight");
    out += body;
}

} // namespace

LintReport LintConfiguration(const IniFile& ini, const std::string& path,
                             const std::vector<std::string>& modalities) {
    LintReport report;
    std::string& out = report.text;
    const auto& sections = ini.Sections();
    out += "configuration " + path + ": " + std::to_string(sections.size()) + " section" +
           (sections.size() == 1 ? "" : "s") + ", read as the component reads it\n";
    DescribeGeneral(ini, out, report.problems);

    // One element per section in file order, hidden ones included, since a repeated name yields
    // its note once per visit.
    struct Visit {
        std::string name;
        Yield yield;
    };
    std::vector<Visit> visits;
    for (const auto& section : sections) {
        // Every visit of a name reads the last section of that name.
        const IniFile::Section& visible = *ini.Find(section.name);
        // Compares addresses, not contents, so the loop must hold references into the INI file's
        // sections; a copy would make every section look hidden.
        const bool isLast = &visible == &section;
        // A hidden section's visit reads its visible twin, whose problems are told there.
        std::string body;
        int hiddenProblems = 0;
        SectionReader reader(visible, body, isLast ? report.problems : hiddenProblems);
        // Keys are checked only on the visible section, so a repeated name does not list the same
        // key problems again.
        if (isLast)
            reader.CheckKeys(SameName(section.name, "General"));
        Yield yield = reader.ReadEntry();
        // With files given, entries for other modalities are left out unless they have problems.
        const bool otherModality =
            !modalities.empty() && yield.modality &&
            std::find(modalities.begin(), modalities.end(), *yield.modality) == modalities.end();
        // General's settings were described earlier, so it gets a line here only if it also acts
        // as an entry or is hidden.
        const bool generalOnly =
            SameName(section.name, "General") && yield.why == "no Tag or NumberOfTags";
        if (!generalOnly && (!otherModality || !body.empty() || !isLast))
            out += "[" + section.name + "] line " + std::to_string(section.line) + ": " +
                   Describe(yield) + "\n";
        if (isLast) {
            out += body;
        } else {
            out += "    line " + std::to_string(section.line) + ": [" + section.name +
                   "] is hidden by the section of the same name at line " +
                   std::to_string(visible.line) + ": this visit yields what that one yields\n";
            // Hiding counts as one problem for each hidden section, whatever the visible one
            // contains.
            ++report.problems;
        }
        // Entries left out of the listing are still kept; the stacks below do their own filtering
        // by Modality.
        visits.push_back({section.name, std::move(yield)});
    }

    // Without files, the stacks of every Modality the configuration names.
    std::vector<std::string> shown = modalities;
    // Only entries that yield a note contribute, each Modality once and in the order first met.
    if (shown.empty())
        for (const auto& visit : visits)
            if (visit.yield.modality && !visit.yield.corner.empty() &&
                std::find(shown.begin(), shown.end(), *visit.yield.modality) == shown.end())
                shown.push_back(*visit.yield.modality);
    for (const auto& modality : shown) {
        out += "Modality " + Quoted(modality) + ":\n";
        for (const char* corner : {"TLC", "TRC", "BLC", "BRC"}) {
            std::vector<std::string> lines;
            for (const auto& visit : visits) {
                const Yield& y = visit.yield;
                // A yield without a note has an empty corner, which equals none of the four, so it
                // drops out here.
                if (y.corner != corner || (y.modality && *y.modality != modality))
                    continue;
                // Joins the last line of this corner, or starts one when the corner is still
                // empty: A, then B with SamePosition, then C give "A + B | C".
                if (y.samePosition && !lines.empty())
                    lines.back() += " + " + visit.name;
                else
                    lines.push_back(visit.name);
            }
            // The viewer's own lines come after all configured ones, so no note can be joined to
            // them.
            if (std::string(corner) == "BLC")
                for (const char* viewer : {"Zoom", "PS", "VOI", "WC", "WW"})
                    lines.push_back(std::string("(viewer) ") + viewer);
            out += std::string("  ") + corner + ":";
            if (lines.empty())
                out += " nothing";
            for (std::size_t i = 0; i < lines.size(); ++i)
                out += (i ? " | " : " ") + lines[i];
            out += "\n";
        }
    }
    // Written last, once every step that can raise the count has run.
    out += std::to_string(report.problems) + " problem" + (report.problems == 1 ? "" : "s") +
           " found\n";
    return report;
}

} // namespace vuveza::overlay
