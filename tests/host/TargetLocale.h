// The user's locale of the tool on this target, "C" or "de_DE.UTF-8", and how date notes read
// in it. One implementation per target in linux/ and windows/: on Linux LC_ALL sets it per
// process; on Windows it is the user's setting (under wine, the prefix's, from the LC_ALL the
// wine wrapper starts with), Windows has no C locale (a C user is an American one there), and
// wine's German short date differs from Windows' own.
#pragma once

#include <optional>
#include <string>

namespace vuveza::test {

// Whether the tool started now runs with that user's locale; false and *why when it does not.
bool ToolRunsInLocale(const std::string& locale, std::string* why);

// The text to expect for a note that holds a date, given the Linux tool's text for the same
// file in the same locale; nothing, and *why, when this target cannot be held to one.
std::optional<std::string> DateNoteOnThisTarget(const std::string& locale,
                                                const std::string& linuxText, std::string* why);

} // namespace vuveza::test
