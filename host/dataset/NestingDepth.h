// How deep a file's sequences nest, told from its element headers alone before DCMTK reads it:
// DCMTK's parser recurses once per sequence and item, so a file nested a hundred thousand levels
// deep overflows any stack, and a host reading in its own process dies with it.
#pragma once

#include "DataSetStart.h"

#include <cstdint>
#include <string>

namespace vuveza::host {

// Sequences nested deeper than this are refused. Real files nest a few levels (an SR content
// tree some dozens); DCMTK's recursion takes a few kilobytes a level.
inline constexpr int kDeepestNesting = 128;

// "" when no sequence of the file's data set (from `start`, as its transfer syntax encodes it,
// inflated when deflated) lies more than kDeepestNesting sequences deep, else why it is refused.
// The walk reads headers and skips values; where the bytes stop making sense it stops, and
// DCMTK's read reports what is wrong.
std::string CheckNesting(FileBytes& file, const DataSetStart& start);

} // namespace vuveza::host
