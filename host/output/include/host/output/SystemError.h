// The system's own words for an error code, as a message shows them: strerror's text for an
// errno value on Linux, FormatMessage's for a GetLastError value on Windows (without its full
// stop).
#pragma once

#include <string>

namespace vuveza::host {

std::string SystemErrorText(unsigned long code);

} // namespace vuveza::host
