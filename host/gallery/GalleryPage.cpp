/*
 * Builds the gallery page as one string. Summarise counts the items once, and the summary buttons
 * and the filters are both written from those counts. The cards are not written as markup: each
 * item becomes a JSON object in a data block, beside an empty grid and the embedded script. Report
 * text enters the markup through HtmlText and the data block through ScriptJson, and new markup
 * has to keep to that.
 */
#include "host/gallery/GalleryPage.h"

#include "PageAssets.h"
#include "host/gallery/HtmlText.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace vuveza::host {
namespace {

using Json = nlohmann::ordered_json;

// Gives the order of the buttons and of the status filter. Its length also sizes Summary::states,
// which is indexed by the enumerator's value, so a new state has to be added here or its count
// would land outside the array.
constexpr std::array kStates = {EntryState::Ok, EntryState::Hidden, EntryState::Failed,
                                EntryState::Skipped};
// The summary names this many reasons of failing; the filter's list has them all.
constexpr std::size_t kReasonsInSummary = 12;

// Texts counted in the order they first come.
class Tally {
public:
    // places_ maps a text to its index in counts_. try_emplace changes nothing for a known text;
    // for a new one it stores the index the next element will get, so both must grow together.
    // Adding "a", "b", "a" leaves a at 0 with count 2 and b at 1 with count 1.
    void Add(const std::string& text) {
        const auto [place, first] = places_.try_emplace(text, counts_.size());
        if (first)
            counts_.emplace_back(text, 0);
        ++counts_[place->second].second;
    }
    // Most first; of as many, the one that came first.
    std::vector<std::pair<std::string, std::size_t>> ByCount() const {
        // Sorts a copy, because sorting counts_ itself would break the indices in places_.
        auto counts = counts_;
        std::stable_sort(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        return counts;
    }
    std::vector<std::pair<std::string, std::size_t>> ByText() const {
        auto counts = counts_;
        // Pairs compare by text first, and no text comes twice, so the counts never decide. An
        // empty text comes first.
        std::sort(counts.begin(), counts.end());
        return counts;
    }

private:
    std::map<std::string, std::size_t> places_;
    std::vector<std::pair<std::string, std::size_t>> counts_;
};

// The counts that the summary and the filters share, so that their numbers agree.
struct Summary {
    std::array<std::size_t, kStates.size()> states{};
    Tally reasons;    // of the files that failed
    Tally modalities; // "" for none
    std::size_t imageProblems = 0;

    std::size_t Of(EntryState state) const { return states[static_cast<std::size_t>(state)]; }
};

// Hidden and skipped entries have reasons too, but only those of failed ones are tallied. The
// modality is counted for every item, even when empty, so the modality counts add up to the number
// of items.
Summary Summarise(const PageContent& content) {
    Summary summary;
    for (const auto& item : content.items) {
        const GalleryEntry& entry = *item.entry;
        ++summary.states[static_cast<std::size_t>(entry.state)];
        if (entry.state == EntryState::Failed)
            summary.reasons.Add(entry.reason);
        summary.modalities.Add(entry.modality);
        summary.imageProblems += item.imageProblem.empty() ? 0 : 1;
    }
    return summary;
}

// Only a count of 1 takes the singular; 0 gives "0 files".
std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The "=" before the value tells a filter for the empty text from no filter: the modality "none"
// has the value "=", while "all" has "".
std::string Option(const std::string& text, std::size_t count, const std::string& shown) {
    return "<option value=\"=" + HtmlText(text) + "\">" + HtmlText(shown) + " (" +
           std::to_string(count) + ")</option>";
}

std::string SummaryMarkup(const PageContent& content, const Summary& summary) {
    std::string html = "<section id=\"summary\" aria-label=\"summary\">\n";
    html += "<button type=\"button\" class=\"count\" data-state=\"\"><b>" +
            std::to_string(content.items.size()) + "</b> " +
            (content.items.size() == 1 ? "file" : "files") + "</button>\n";
    for (const EntryState state : kStates) {
        // The buttons for ok and failed are there even at 0; those for hidden and skipped only
        // when they count something.
        if (summary.Of(state) == 0 && state != EntryState::Ok && state != EntryState::Failed)
            continue;
        const std::string name = StateName(state);
        html += "<button type=\"button\" class=\"count " + name + "\" data-state=\"" + name +
                "\"><b>" + std::to_string(summary.Of(state)) + "</b> " + name + "</button>\n";
    }
    html += "</section>\n";
    const auto reasons = summary.reasons.ByCount();
    if (!reasons.empty()) {
        html += "<ul id=\"reasons\" aria-label=\"failed by reason\">\n";
        std::size_t others = 0;
        for (std::size_t i = 0; i < reasons.size(); ++i) {
            // Reasons past the limit are added up instead of listed. With 15 reasons, 12 get a
            // button and the last line speaks of 3 other reasons and the sum of their files.
            if (i >= kReasonsInSummary) {
                others += reasons[i].second;
                continue;
            }
            html += "<li><button type=\"button\" data-reason=\"" + HtmlText(reasons[i].first) +
                    "\">" + HtmlText(reasons[i].first) + "<span class=\"n\">" +
                    std::to_string(reasons[i].second) + "</span></button></li>\n";
        }
        if (others > 0)
            html += "<li>and " +
                    Plural(reasons.size() - kReasonsInSummary, "other reason", "other reasons") +
                    " (" + Plural(others, "file", "files") + "): see the reason filter</li>\n";
        html += "</ul>\n";
    }
    if (!content.unreadLines.empty()) {
        html += "<p class=\"problems\">" + Plural(content.unreadLines.size(), "line", "lines") +
                " of the report could not be read as report lines (line ";
        // Names the first ten lines at most; the dots after them show that there are more.
        for (std::size_t i = 0; i < std::min<std::size_t>(content.unreadLines.size(), 10); ++i)
            html += (i ? ", " : "") + std::to_string(content.unreadLines[i]);
        html += content.unreadLines.size() > 10 ? ", ...)" : ")";
        html += "</p>\n";
    }
    if (summary.imageProblems > 0)
        html += "<p class=\"problems\">" +
                Plural(summary.imageProblems, "image the report names has",
                       "images the report names have") +
                " no thumbnail: each card says why.</p>\n";
    return html;
}

std::string FiltersMarkup(const Summary& summary) {
    std::string html = "<form id=\"filters\" role=\"search\">\n";
    html += "<label>Status <select id=\"state\"><option value=\"\">all</option>";
    // Unlike the summary's buttons, a state that no entry has gets no option here, not even ok or
    // failed.
    for (const EntryState state : kStates)
        if (summary.Of(state) > 0)
            html += Option(StateName(state), summary.Of(state), StateName(state));
    html += "</select></label>\n";
    html += "<label>Modality <select id=\"modality\"><option value=\"\">all</option>";
    for (const auto& [modality, count] : summary.modalities.ByText())
        html += Option(modality, count, modality.empty() ? "none" : modality);
    html += "</select></label>\n";
    // Without failed files there is no reason filter at all, so the script cannot count on finding
    // the element.
    if (const auto reasons = summary.reasons.ByCount(); !reasons.empty()) {
        html += "<label>Reason <select id=\"reason\"><option value=\"\">all</option>";
        for (const auto& [reason, count] : reasons)
            html += Option(reason, count, reason);
        html += "</select></label>\n";
    }
    html += "<label>Text <input id=\"text\" type=\"search\" autocomplete=\"off\" "
            "placeholder=\"file, note or reason\"></label>\n";
    html += "<output id=\"shown\"></output>\n</form>\n";
    return html;
}

// Fields that are empty are left out, so a reader of the JSON must take a missing key as "none".
// The modality is written even when empty, since the filter offers that as a choice.
Json EntryJson(const GalleryItem& item, std::size_t number) {
    const GalleryEntry& entry = *item.entry;
    Json json;
    json["n"] = number;
    json["file"] = entry.file;
    json["state"] = StateName(entry.state);
    if (!entry.reason.empty())
        json["reason"] = entry.reason;
    json["modality"] = entry.modality;
    if (!item.thumbnail.empty()) {
        json["thumb"] = item.thumbnail;
        json["w"] = item.thumbnailWidth;
        json["h"] = item.thumbnailHeight;
    }
    if (!item.image.empty())
        json["image"] = item.image;
    if (!item.imageProblem.empty())
        json["imageProblem"] = item.imageProblem;
    // Merged last, so a detail named like a key set above would replace its value. The keys that
    // Details in ReportEntries.cpp picks do not clash with them; a new one there must not either.
    for (const auto& [key, value] : entry.details.items())
        json[key] = value;
    return json;
}

} // namespace

std::string GalleryPage(const PageContent& content) {
    const Summary summary = Summarise(content);
    const std::string title =
        "Gallery of " + content.source + ": " + Plural(content.items.size(), "file", "files");
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Its own script and style by their hashes, images of its own folder; nothing else, no
    // form sent anywhere and no base that moves its links.
    html += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "script-src '" +
            std::string(kGalleryScriptHash) + "'; style-src '" + kGalleryStyleHash +
            "'; img-src 'self'; base-uri 'none'; form-action 'none'\">\n";
    html += "<meta name=\"referrer\" content=\"no-referrer\">\n";
    html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    html += "<title>" + HtmlText(title) + "</title>\n";
    // The policy's hash covers the exact text between the tags, so not even a line break may be
    // added around the style. The same goes for the script below.
    html += "<style>" + std::string(kGalleryStyle) + "</style>\n</head>\n<body>\n";
    html += "<header class=\"page\">\n<h1>Gallery <span class=\"source\">of " +
            HtmlText(content.source) + "</span></h1>\n";
    html += SummaryMarkup(content, summary);
    html += FiltersMarkup(summary);
    html += "</header>\n<main id=\"grid\"></main>\n<div id=\"more\"></div>\n";
    html += "<noscript><p id=\"nothing\">The cards need JavaScript; the summary above counts "
            "every file.</p></noscript>\n";
    Json entries = Json::array();
    // The number is the one in the thumbnail's file name, counted from 1 in the report's order.
    for (std::size_t i = 0; i < content.items.size(); ++i)
        entries.push_back(EntryJson(content.items[i], i + 1));
    // A script element of this type is data that the browser does not run, so the policy needs no
    // hash for it. It stands before the script, so that it is already in the document when the
    // script runs.
    html +=
        "<script type=\"application/json\" id=\"entries\">" + ScriptJson(entries) + "</script>\n";
    html += "<script>" + std::string(kGalleryScript) + "</script>\n</body>\n</html>\n";
    return html;
}

} // namespace vuveza::host
