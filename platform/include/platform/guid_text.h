// GUIDs in registry form: 38 characters, braces, upper-case hex, as the COM runtime writes
// them. One routine for registration, the loader and the tests.
#pragma once

#include <optional>
#include <string>

namespace vuveza::platform {

// "{DEACFD15-D2D8-4170-81E8-DD7C626180EF}"
VUVEZA_PLATFORM_API std::string GuidToText(const GUID& guid);

// Accepts exactly the registry form (either letter case); anything else gives nothing.
VUVEZA_PLATFORM_API std::optional<GUID> TextToGuid(const std::string& text);

} // namespace vuveza::platform
