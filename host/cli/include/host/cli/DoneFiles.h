// Which inputs of a batch are done already, so that a rerun (a cluster task that was preempted,
// a batch that was interrupted) does only the rest: with --skip-existing those whose image
// exists complete; with --resume REPORT those whose latest line in an earlier report says "ok"
// (or "skipped") for the same output, whose image is still there complete.
#pragma once

#include "host/cli/Options.h"

#include <string>
#include <vector>

namespace vuveza::host {

enum class Done {
    No,
    ImageExists, // --skip-existing: the report says "skipped"
    Reported,    // --resume: the earlier report has its line
};

// One entry per file; outputs as OutputNames gives them. *lines, one per file: the line of the
// earlier report that holds for a Reported file (with its newline), empty for the others. False
// and *error when the report of --resume exists but cannot be read (a report that does not
// exist yet holds nothing done).
bool FindDoneFiles(const Options& options, const std::vector<std::string>& outputs,
                   std::vector<Done>* done, std::vector<std::string>* lines, std::string* error);

} // namespace vuveza::host
