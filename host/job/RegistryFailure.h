// What the user is told when the component cannot be had through its registration: which
// registry was asked and how to register the component there. One implementation per target in
// linux/ and windows/.
#pragma once

#include <string>

namespace vuveza::host {

// The text after the ProgID; code is the failing HRESULT as text.
std::string RegistryFailure(const std::string& code);

} // namespace vuveza::host
