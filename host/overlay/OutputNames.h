// Where each input's PNG goes: the -o file, or DIR/NAME.png after the input's name, with _2,
// _3, ... for names that repeat so that no file of a batch overwrites another's picture.
#pragma once

#include "Options.h"

#include <string>
#include <vector>

namespace vuveza::overlay {

// One entry per input file, empty when no image is asked for.
std::vector<std::string> OutputNames(const Options& options);

} // namespace vuveza::overlay
