// The command line of vuveza-overlay: what the user asked for, checked before any file is read.
#pragma once

#include "host/cli/Shard.h"
#include "host/job/JobSettings.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vuveza::host {

struct Options {
    std::vector<std::string> files;
    bool recursive = false;      // -r: a folder stands for the files below it
    std::string filesFrom;       // --files-from: one path a line, "-" for standard input
    bool nullSeparated = false;  // --null: the list's names end in NUL instead
    std::string outputFile;      // -o: one input
    std::string outputDirectory; // -d: many inputs
    bool formatGiven = false;    // --format was given (-o takes it from its name)
    bool lint = false;
    std::string gallery;       // --gallery: the folder of the batch's page
    std::string fromReport;    // --from-report: the gallery of an earlier batch's report
    std::string ini;           // empty: the installed default configuration
    std::string component;     // empty: the library beside the tool
    bool registered = false;   // load through the registration instead of a path
    int jobs = 0;              // 0: as many as the processors the tool may keep busy
    bool quiet = false;        // -q: only what went wrong on standard error
    std::string report;        // --report: a JSON line for each input, appended
    Shard shard;               // --shard K/N: the files of shard K alone
    bool skipExisting = false; // --skip-existing: not the files whose image exists complete
    std::string resume;        // --resume: not the files an earlier report has as done
    double fileTimeout = 60;   // seconds a file may take before its worker is stopped
    JobSettings job;           // what each file is asked for
    bool help = false;
    bool version = false;

    bool WantsImage() const { return !outputFile.empty() || !outputDirectory.empty(); }
    // The inputs are known only once folders are walked and lists read.
    bool InputsExpand() const { return recursive || !filesFrom.empty(); }
};

struct ParsedOptions {
    Options options;
    std::string error; // one line, empty when the command line is sound
};

ParsedOptions ParseOptions(const std::vector<std::string>& arguments);
// The one line against -o when `inputs` files are to be drawn; empty when that is sound.
std::string CheckSingleOutput(const Options& options, std::size_t inputs);
const char* HelpText();
// Every name the command line takes, long and short, in the order of the parser's table.
std::vector<std::string> OptionNames();

} // namespace vuveza::host
