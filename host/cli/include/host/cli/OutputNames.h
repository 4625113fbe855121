// Where each input's image goes: the -o file, or DIR/NAME.png (.jpg) after the input's name
// (DIR/stdin.png for "-", standard input), with _2, _3, ... for names that repeat so that no file
// of a batch overwrites another's picture, numbered in the byte order of the inputs' names (so
// the same list in any order names every file alike). A file found below a folder by -r keeps its
// place: DIR/its/path/below/NAME.png. The names follow from the batch alone, never from what DIR
// already holds, so a second run into the same folder overwrites exactly its own images and
// leaves every other file alone.
#pragma once

#include "host/cli/Options.h"

#include <string>
#include <vector>

namespace vuveza::host {

// One entry per input file, empty when no image is asked for. below: per file, its path below
// the folder it was found in, or empty (InputFiles::below); none at all for files named alone.
std::vector<std::string> OutputNames(const Options& options,
                                     const std::vector<std::string>& below = {});

} // namespace vuveza::host
