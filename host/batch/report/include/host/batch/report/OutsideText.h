// Text from outside the tool (file names, list entries, what a DICOM file holds) as the tool
// shows it. On a terminal, control characters become escapes (a newline "\n", ESC "\x1b", the
// C1 controls "\u009b"), and so do bytes that are not UTF-8 ("\xff"): a name can neither break
// a message into two lines nor send the terminal a command, and what shows is still the name.
// In JSON, a name that is not UTF-8 is kept whole beside its readable form: "file" holds it
// with U+FFFD for what is not UTF-8, "fileBytes" its bytes in base64.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vuveza::host {

std::string TerminalText(std::string_view text);

bool IsUtf8(std::string_view text);
// object[key] = name, and object[key + "Bytes"] when the name is not UTF-8.
void PutName(nlohmann::ordered_json& object, const std::string& key, const std::string& name);
// The name PutName put under key, its bytes as they were; nothing when there is none.
std::optional<std::string> NameIn(const nlohmann::json& object, const std::string& key);

} // namespace vuveza::host
