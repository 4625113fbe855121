/*
 * Escapes what goes into the gallery page, by the place it goes to. HtmlText is for element text
 * and quoted attributes, ScriptJson for JSON inside a script element, and LinkTo for the address
 * of a file as seen from the gallery's folder. They do not replace one another: a link is
 * percent-encoded but not escaped for HTML.
 */
#include "host/gallery/HtmlText.h"

#include "platform/text.h"

#include <cstdio>

namespace vuveza::host {
namespace {

// Works byte by byte, so a UTF-8 character of several bytes becomes several escapes: "a b/é.png"
// gives "a%20b/%C3%A9.png". The slash stays as the separator, and a percent sign becomes "%25".
std::string PercentEncoded(std::string_view path) {
    std::string link;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            link += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            link += escape;
        }
    }
    return link;
}

std::string GenericUtf8(const std::filesystem::path& path) {
    // The generic form has forward slashes on Windows too, as a link needs.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

std::string HtmlText(std::string_view text) {
    const std::string valid = platform::Utf16ToUtf8(platform::Utf8ToUtf16(text));
    std::string escaped;
    escaped.reserve(valid.size());
    // One pass over the input, so the ampersands of the entities written here are not escaped
    // again.
    for (const char c : valid) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string ScriptJson(const nlohmann::ordered_json& json) {
    // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default would throw.
    const std::string dumped =
        json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string escaped;
    escaped.reserve(dumped.size());
    // In JSON these three characters occur only inside strings, where the escape reads back as the
    // same character. A "</script>" in a file name thus cannot end the element.
    for (const char c : dumped) {
        if (c == '<')
            escaped += "\\u003c";
        else if (c == '>')
            escaped += "\\u003e";
        else if (c == '&')
            escaped += "\\u0026";
        else
            escaped += c;
    }
    return escaped;
}

std::string LinkTo(const std::filesystem::path& target, const std::filesystem::path& folder) {
    std::error_code error;
    const auto absoluteTarget = std::filesystem::absolute(target, error).lexically_normal();
    const auto absoluteFolder = std::filesystem::absolute(folder, error).lexically_normal();
    // A relative link needs a common root: /a/out/x.png seen from /a/gallery is "../out/x.png".
    if (absoluteTarget.root_name() == absoluteFolder.root_name())
        return PercentEncoded(GenericUtf8(absoluteTarget.lexically_relative(absoluteFolder)));
    // On another drive or share (Windows): "file:///C:/..." or "file://server/share/...".
    const std::string root = GenericUtf8(absoluteTarget.root_name());
    const std::string rest = PercentEncoded(GenericUtf8(absoluteTarget.relative_path()));
    // A drive's colon must stay as it is, so only a share's name is encoded; that name brings its
    // own two slashes.
    const bool drive = root.size() == 2 && root[1] == ':' &&
                       ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
    return (drive ? "file:///" + root : "file:" + PercentEncoded(root)) + "/" + rest;
}

} // namespace vuveza::host
