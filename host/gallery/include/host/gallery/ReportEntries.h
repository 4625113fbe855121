// A batch's report (vuveza-overlay --report, docs/report.md) read as the gallery shows it: one
// entry an input, in the batch's order, with what became of it in words. Nothing here trusts
// the report: a field of the wrong type is left out, and a line that is no report line is
// counted, never fatal.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace vuveza::host {

// What became of an input: its overlay drawn, drawn but hidden (the notes do not fit the view
// even at the smallest font), not drawn (failed), or left out because its image exists from an
// earlier run.
enum class EntryState { Ok, Hidden, Failed, Skipped };
const char* StateName(EntryState state); // "ok", "hidden", "failed", "skipped"

struct GalleryEntry {
    std::size_t line = 0; // the report line that holds for it, from 1
    std::string file;     // the input as the report names it, its bytes as they were
    std::string output;   // its image, likewise; empty for none (or "-")
    EntryState state = EntryState::Failed;
    std::string reason; // why it failed or is hidden, in words; empty when ok
    std::string modality;
    // What the page shows besides, each of the type it should have or not there: "status",
    // "frame", "fontHeight", "ms", "corners" (TLC, TRC, BLC, BRC: lists of text), "viewer"
    // (name: text), "readWithErrors", "frameFallback".
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
};

struct Report {
    std::vector<GalleryEntry> entries;
    std::vector<std::size_t> unreadLines; // lines that are no report line, from 1
};

// A report may hold several runs of a batch (lines are appended): the latest line of an input
// (its file and output) holds for it, at the place of its first line. A "skipped" line never
// replaces one that drew the image, since the image it found is that one's.
Report ReadReport(std::istream& lines);

} // namespace vuveza::host
