/*
 * Writes the lines of a batch's report and reads them back. ReportLine starts from the JSON in the
 * notes and lays the batch's own fields over it, SkippedLine builds a short line without notes,
 * and ReadReportLine gets the names back through NameIn, the counterpart of PutName.
 */
#include "host/batch/report/ReportLine.h"

#include "host/batch/report/OutsideText.h"

#include <cmath>

namespace vuveza::host {
namespace {

using Json = nlohmann::ordered_json;

// Without the replace handler, dump would throw on a name that is not UTF-8.
std::string Dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void PutOutput(Json& line, const std::string& output) {
    if (output.empty())
        line["output"] = nullptr;
    else
        PutName(line, "output", output);
}

} // namespace

std::string ReportLine(const FileReport& report, const std::string& output, int frame,
                       const std::string& lost) {
    // This parse does not throw: notes that are empty or not an object count as an empty object,
    // and the status then falls back to "error".
    Json object = Json::parse(report.notes, nullptr, false);
    if (!object.is_object())
        object = Json::object();
    Json line;
    // The names go in first because ordered_json keeps the order of insertion.
    for (const char* name : {"file", "fileBytes"})
        if (object.contains(name))
            line[name] = object[name];
    PutOutput(line, output);
    line["status"] = lost.empty() ? object.value("status", "error") : "error";
    if (!lost.empty())
        line["error"] =
            object.contains("error") ? object["error"].get<std::string>() + "; " + lost : lost;
    else if (object.contains("error"))
        line["error"] = object["error"];
    line["modality"] = report.modality;
    line["frame"] = object.value("frame", frame);
    line["ms"] = std::round(report.milliseconds * 10) / 10;
    // Fields set above win; only those still absent are copied from the notes.
    for (const auto& [name, value] : object.items())
        if (!line.contains(name))
            line[name] = value;
    return Dump(line);
}

std::string SkippedLine(const std::string& file, const std::string& output) {
    Json line;
    PutName(line, "file", file);
    PutOutput(line, output);
    line["status"] = "skipped";
    return Dump(line);
}

std::optional<ReportedFile> ReadReportLine(std::string_view text) {
    const auto line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object() || !line.contains("status") || !line["status"].is_string())
        return std::nullopt;
    const auto file = NameIn(line, "file");
    if (!file)
        return std::nullopt;
    // A null output, written when there is none, reads back as an empty string.
    return ReportedFile{*file, NameIn(line, "output").value_or(""),
                        line["status"].get<std::string>()};
}

} // namespace vuveza::host
