/*
 * Builds the end of an error message; the leading space lets it follow the caller's subject.
 */
#include "RegistryFailure.h"

namespace vuveza::host {

std::string RegistryFailure(const std::string& code) {
    return " is not usable through the registry (" + code +
           "); register it with regsvr32 VisualDicomInfo.dll or give --component PATH";
}

} // namespace vuveza::host
