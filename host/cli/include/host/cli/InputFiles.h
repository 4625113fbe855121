// The files of a batch: the FILE arguments and the lines of --files-from, in that order, with
// each folder replaced by the files below it when -r is given.
#pragma once

#include "host/cli/Options.h"

#include <istream>
#include <string>
#include <vector>

namespace vuveza::host {

struct InputFiles {
    std::vector<std::string> files;
    // Per file: its path below the folder it was found in ("a/1.dcm"), which -d mirrors; empty
    // for a file named itself.
    std::vector<std::string> below;
    // One line each for what was named but is not in the batch: folders that could not be
    // walked, links to nothing and links that loop (they cost the batch a failure).
    std::vector<std::string> problems;
    // One line each for links to folders, which are not followed.
    std::vector<std::string> notices;
};

// A folder's files come in the order of their paths below it, byte by byte, so a batch is the
// same on every machine. Symbolic links to folders are not followed (no cycles); links to files
// are. Folders named without -r stay in the list: the batch reports each as a folder. The list
// of --files-from has one name a line (a line may end in CR LF) or, with --null, names ended by
// NUL, as find -print0 writes them; empty entries are left out. False and *error when the list
// cannot be read.
bool CollectInputFiles(const Options& options, std::istream& standardInput, InputFiles* inputs,
                       std::string* error);

} // namespace vuveza::host
