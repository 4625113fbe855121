/*
 * Reads a batch report, one JSON object a line, into the gallery's entries. ReadReport goes
 * through the lines, sets aside the numbers of those that are no report lines, and has EntryOf
 * decide each entry's state and reason. Lines for the same file and output are merged into one
 * entry, which keeps the place of the first.
 */
#include "host/gallery/ReportEntries.h"

#include "host/batch/report/ReportLine.h"

#include <unordered_map>

namespace vuveza::host {
namespace {

// Ordered, so that the viewer notes keep the report's order.
using Json = nlohmann::ordered_json;

// A missing key and a value that is not a string both give the empty text, so callers test only
// for that.
std::string TextOf(const Json& line, const char* key) {
    const auto found = line.find(key);
    return found != line.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A list of texts, its other elements left out.
Json Texts(const Json& list) {
    Json texts = Json::array();
    if (list.is_array())
        for (const auto& item : list)
            if (item.is_string())
                texts.push_back(item.get<std::string>());
    return texts;
}

// Picks known keys and checks the type of each, so a value of another type is left out rather than
// making get throw.
Json Details(const Json& line) {
    Json details = Json::object();
    if (const std::string status = TextOf(line, "status"); !status.empty())
        details["status"] = status;
    for (const char* key : {"frame", "fontHeight"})
        if (const auto value = line.find(key); value != line.end() && value->is_number_integer())
            details[key] = value->get<long long>();
    if (const auto ms = line.find("ms"); ms != line.end() && ms->is_number())
        details["ms"] = ms->get<double>();
    // The corners come out in this fixed order, whatever the line's own. "corners" is created by
    // the first one found, so it is absent when there is none.
    if (const auto corners = line.find("corners"); corners != line.end() && corners->is_object())
        for (const char* corner : {"TLC", "TRC", "BLC", "BRC"})
            if (const auto notes = corners->find(corner); notes != corners->end())
                details["corners"][corner] = Texts(*notes);
    if (const auto viewer = line.find("viewer"); viewer != line.end() && viewer->is_object())
        for (const auto& [name, value] : viewer->items())
            if (value.is_string())
                details["viewer"][name] = value;
    for (const char* key : {"readWithErrors", "frameFallback"})
        if (const std::string text = TextOf(line, key); !text.empty())
            details[key] = text;
    return details;
}

// names: the file and its image as their bytes were (a name that is not UTF-8 is in the line
// twice, readable and in base64).
GalleryEntry EntryOf(const Json& line, const ReportedFile& names, std::size_t number) {
    GalleryEntry entry;
    entry.line = number;
    entry.file = names.file;
    entry.output = names.output;
    if (entry.output == "-")
        entry.output.clear(); // standard output: no image to show
    entry.modality = TextOf(line, "modality");
    entry.details = Details(line);
    const std::string& status = names.status;
    if (status == "ok") {
        const auto visible = line.find("visible");
        // Only an explicit false hides the overlay; a missing "visible" or one that is no boolean
        // counts as shown.
        const bool hidden = visible != line.end() && visible->is_boolean() && !visible->get<bool>();
        entry.state = hidden ? EntryState::Hidden : EntryState::Ok;
        if (hidden) {
            entry.reason = TextOf(line, "hidden");
            if (entry.reason.empty())
                entry.reason = "the overlay is hidden: its notes do not fit the view";
        }
    } else if (status == "skipped") {
        entry.state = EntryState::Skipped;
        entry.reason = "its image was complete from an earlier run, so it was not drawn again";
    } else {
        // Every other status lands here, even an unknown one, so that it shows up among the
        // failures.
        entry.state = EntryState::Failed;
        entry.reason = TextOf(line, "error");
        if (entry.reason.empty())
            entry.reason = "failed with the status \"" + status + "\"";
    }
    return entry;
}

} // namespace

const char* StateName(EntryState state) {
    switch (state) {
    case EntryState::Ok:
        return "ok";
    case EntryState::Hidden:
        return "hidden";
    case EntryState::Failed:
        return "failed";
    case EntryState::Skipped:
        return "skipped";
    }
    // Reached only by a value outside the enumerators above.
    return "failed";
}

Report ReadReport(std::istream& lines) {
    Report report;
    // An input is its file and its output: one list may name a file twice, with two outputs.
    std::unordered_map<std::string, std::size_t> places;
    std::size_t number = 0;
    for (std::string text; std::getline(lines, text);) {
        // Counted before blank lines are skipped, so that the numbers match the lines of the
        // report.
        ++number;
        // getline leaves the carriage return of a Windows line end in the text.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.find_first_not_of(" \t") == std::string::npos)
            continue;
        const auto names = ReadReportLine(text);
        if (!names) {
            report.unreadLines.push_back(number);
            continue;
        }
        // parse throws on text that is not JSON, so this relies on ReadReportLine having turned
        // such lines away.
        GalleryEntry entry = EntryOf(Json::parse(text), *names, number);
        // The null character keeps the two names apart: without it "a" with "bc" and "ab" with "c"
        // would share a key.
        const std::string key = entry.file + '\0' + entry.output;
        // An index and not a pointer, since the entries move when the vector grows.
        const auto [place, first] = places.try_emplace(key, report.entries.size());
        if (first) {
            report.entries.push_back(std::move(entry));
            continue;
        }
        GalleryEntry& earlier = report.entries[place->second];
        // A later line replaces the earlier one, except a skip after a drawn image, which would
        // lose the notes of the run that drew it. Ok then skipped stays ok; failed then skipped
        // becomes skipped; ok then failed becomes failed.
        const bool drewIt = earlier.state == EntryState::Ok || earlier.state == EntryState::Hidden;
        if (!(entry.state == EntryState::Skipped && drewIt))
            earlier = std::move(entry);
    }
    return report;
}

} // namespace vuveza::host
