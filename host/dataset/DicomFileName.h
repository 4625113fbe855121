// A file name as DCMTK opens it: Linux opens the bytes as they are, Windows wants wide names.
// One implementation per target in linux/ and windows/.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/ofstd/offile.h>

#include <string>

namespace vuveza::host {

// path is UTF-8, as throughout the host.
OFFilename DicomFileName(const std::string& path);

} // namespace vuveza::host
