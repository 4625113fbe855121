// Where a file's data set starts and which transfer syntax encodes it. A file with meta
// information (after its preamble and "DICM") names the syntax in its Transfer Syntax UID; a
// file without one, or whose meta information leaves it out, is read as a tolerant reader reads
// it: the data set's first element headers are read in each of DICOM's plain encodings
// (explicit VR little endian, implicit VR little endian, explicit VR big endian), and the one in
// which most of them make sense (a known VR, tags that ascend, lengths the file holds) is
// assumed. DCMTK looks at the first element alone and, where its dictionary knows the tag in
// neither byte order, takes little endian.
#pragma once

#include "ElementHeaders.h"

#include <optional>
#include <string>

namespace vuveza::host {

struct DataSetStart {
    std::uint64_t offset = 0; // of the data set's first element in the file
    std::string syntax;       // the meta information's Transfer Syntax UID; empty when none
    Encoding encoding;        // of the data set's element headers (when deflated, once inflated)
    // The UID of the plain syntax its first headers were read in when the file names none;
    // empty when it names one, or when no encoding makes sense of them.
    std::string assumed;
    bool hasMetaInformation = false;
};

// Nothing when the file is too short to hold a data set. Reads `file` from its start.
std::optional<DataSetStart> FindDataSetStart(FileBytes& file);

// What reading assumed of the file's transfer syntax ("has no transfer syntax in its meta
// information: Explicit VR Big Endian assumed from its first elements"); empty when nothing.
std::string AssumedSyntaxLine(const DataSetStart& start);

} // namespace vuveza::host
