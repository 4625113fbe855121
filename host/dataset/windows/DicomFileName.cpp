/*
 * Turns a UTF-8 path into a wide-character DCMTK file name.
 */
#include "DicomFileName.h"

#include <windows.h>

namespace vuveza::host {

OFFilename DicomFileName(const std::string& path) {
    // The first call only counts characters; the length excludes a terminator, which std::wstring
    // supplies itself.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                        length);
    return OFFilename(wide.c_str());
}

} // namespace vuveza::host
