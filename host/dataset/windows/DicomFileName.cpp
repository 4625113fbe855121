/*
 * Turns a UTF-8 path into a wide-character DCMTK file name; a failed conversion gives an empty
 * name.
 */
#include "DicomFileName.h"

#include "platform/text.h"

namespace vuveza::host {

OFFilename DicomFileName(const std::string& path) {
    const std::u16string wide =
        vuveza::platform::MultiByteToUtf16(CP_UTF8, path).value_or(std::u16string());
    return OFFilename(AsWide(wide.c_str()));
}

} // namespace vuveza::host
