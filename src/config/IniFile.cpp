// Parsing and lookup of the INI configuration; see include/vuveza/IniFile.h for the rules.
#include "vuveza/IniFile.h"

#include "platform/hex_digit.h"
#include "platform/text.h"

#include <limits>

namespace vuveza::config {
namespace {

using platform::FoldedAscii;
using platform::TrimControlsAndBlanks;

} // namespace

// Splits INI text into sections and entries, then indexes them for lookup regardless of ASCII
// case. The lists keep duplicates in file order, while the index points at the last of each name.
// String and integer reads both go through Value and FindEntry, so they agree on which duplicate
// counts. The index holds positions instead of pointers, so it stays valid when the file object is
// copied or moved.
IniFile IniFile::Parse(std::string_view text) {
    IniFile file;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // A CR LF pair is one break; taken as two, it would count an extra line and push later
            // line numbers off.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text.remove_prefix(end + (crlf ? 2 : 1));
        }
        ++lineNumber;
        line = TrimControlsAndBlanks(line);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            file.sections_.push_back(
                {std::string(TrimControlsAndBlanks(line.substr(1, line.size() - 2))),
                 lineNumber,
                 {}});
            continue;
        }
        if (file.sections_.empty())
            continue;
        // The first equals sign splits, and a semicolon after it belongs to the value: a=b=c;d
        // gives a the value b=c;d.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        file.sections_.back().entries.push_back(
            {std::string(TrimControlsAndBlanks(line.substr(0, equals))),
             std::string(TrimControlsAndBlanks(line.substr(equals + 1))), lineNumber});
    }
    for (std::size_t s = 0; s < file.sections_.size(); ++s) {
        Index& index = file.index_[FoldedAscii(file.sections_[s].name)];
        index.section = s;
        // A repeated section replaces the earlier one whole: after [A] with x=1 and [a] with y=2,
        // x is no longer found.
        index.keys.clear();
        const auto& entries = file.sections_[s].entries;
        for (std::size_t e = 0; e < entries.size(); ++e)
            index.keys[FoldedAscii(entries[e].key)] = e;
    }
    return file;
}

const IniFile::Section* IniFile::Find(std::string_view section) const {
    const auto found = index_.find(FoldedAscii(section));
    return found == index_.end() ? nullptr : &sections_[found->second.section];
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const auto found = index_.find(FoldedAscii(section));
    if (found == index_.end())
        return nullptr;
    const auto entry = found->second.keys.find(FoldedAscii(key));
    if (entry == found->second.keys.end())
        return nullptr;
    return &sections_[found->second.section].entries[entry->second];
}

// A key written without a value yields an empty view, not nullopt. The view points into this
// object's entries and lives no longer than they do.
std::optional<std::string_view> IniFile::Value(std::string_view section,
                                               std::string_view key) const {
    const Entry* entry = FindEntry(section, key);
    if (entry == nullptr)
        return std::nullopt;
    return std::string_view(entry->value);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    return Value(section, key).has_value();
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    return std::string(Value(section, key).value_or(fallback));
}

// An unreadable number gets the fallback just like a missing key, whereas ReadString returns an
// existing empty value as it is.
std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const auto value = Value(section, key);
    if (!value)
        return fallback;
    return ParseInteger(*value).value_or(fallback);
}

std::optional<std::int32_t> IniFile::ParseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$")) {
        base = 16;
        text.remove_prefix(1);
    }
    // A lone minus sign or a bare 0x prefix ends up here.
    if (text.empty())
        return std::nullopt;
    // Hex is a 32-bit pattern (0xFFFFFFFF is -1, as colour references are written); decimal
    // must fit the signed range.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull
                   : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) +
                         (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (char c : text) {
        const int digit =
            base == 16 ? vuveza::platform::HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude =
            magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (magnitude > limit)
            return std::nullopt;
    }
    // For -2147483648 the magnitude 2147483648 passes the widened limit, and its negation cut to
    // 32 bits is 0x80000000, the lowest signed value.
    const auto bits = static_cast<std::uint32_t>(negative ? (~magnitude + 1) : magnitude);
    return static_cast<std::int32_t>(bits);
}

// Takes off the first and last character whatever they are: "TLC" in quotes gives TLC, but a bare
// TLC gives L. Text shorter than two characters gives an empty string.
std::string IniFile::Unquote(std::string_view text) {
    if (text.size() < 2)
        return {};
    return std::string(text.substr(1, text.size() - 2));
}

} // namespace vuveza::config
