// Text from outside (names, notes, reasons) put into the gallery's page so that it can only ever
// be text: escaped in markup, escaped in the page's JSON block, and a file's path made into a
// link that stays a path.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace vuveza::host {

// The text with &, <, >, " and ' as character references, safe in an element and in a quoted
// attribute; what is not UTF-8 becomes U+FFFD.
std::string HtmlText(std::string_view text);

// The JSON as the content of a <script type="application/json"> element: "<", ">" and "&" as
// \u escapes (they occur only inside strings), so no "</script>" or "<!--" can end or change
// the element; what is not UTF-8 becomes U+FFFD.
std::string ScriptJson(const nlohmann::ordered_json& json);

// The link from a page in `folder` to `target`: relative when one can be ("../out/CT.png"),
// else a file: URL; every byte but letters, digits, "-._~" and the separators percent-encoded,
// so a name never becomes a scheme, a query or markup.
std::string LinkTo(const std::filesystem::path& target, const std::filesystem::path& folder);

} // namespace vuveza::host
