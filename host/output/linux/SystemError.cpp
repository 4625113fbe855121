/*
 * Turns an errno value into the C library's message text.
 */
#include "host/output/SystemError.h"

#include <cstring>

namespace vuveza::host {

std::string SystemErrorText(unsigned long code) {
    return std::strerror(static_cast<int>(code));
}

} // namespace vuveza::host
