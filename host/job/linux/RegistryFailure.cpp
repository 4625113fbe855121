// The Linux registry is our text file, written by vuveza-regsvr.
#include "RegistryFailure.h"

#include "platform/win32.h"

namespace vuveza::host {

std::string RegistryFailure(const std::string& code) {
    const std::string detail = platform::LastRegistryError();
    return " is not usable through the registry " + platform::RegistryFilePath() + " (" + code +
           (detail.empty() ? std::string() : ": " + detail) +
           "); register it with vuveza-regsvr or give --component PATH";
}

} // namespace vuveza::host
