// The reader of the overlay's INI configuration, with exactly the rules the component applies.
// It is public so that a host can explain a configuration (vuveza-overlay --lint) with the same
// reader the component uses, not a second parser.
//
// Format: 8-bit text in the ANSI code page, read line by line. Every line is trimmed (bytes of
// code 32 or below at both ends). Empty lines and lines starting with ";" are skipped; there are
// no comments after content. "[name]" starts a section; lines before the first section are
// ignored. Other lines hold key=value split at the first "=", both trimmed; a line without "="
// holds no key. Section and key names compare without letter case; a later section of the same name
// hides an earlier one for lookups (the section list still names both), a later key hides an
// earlier one. Integers: optional "-", then decimal digits, or hex digits after "0x", "0X" or "$";
// anything else gives the default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vuveza::config {

class IniFile {
public:
    struct Entry {
        std::string key;
        std::string value;
        int line = 0; // 1-based line of the file
    };
    struct Section {
        std::string name;
        int line = 0;
        std::vector<Entry> entries; // in file order, duplicates kept
    };

    IniFile() = default;
    // Parses the text of a file (any line ending: LF, CRLF or CR).
    static IniFile Parse(std::string_view text);

    // Every section in file order, a name once for each time it occurs.
    const std::vector<Section>& Sections() const { return sections_; }

    // The section that lookups by this name see (the last of that name), or null.
    const Section* Find(std::string_view section) const;
    bool HasKey(std::string_view section, std::string_view key) const;
    // The entry that lookups of the key see (the last of that name in the last section of
    // that name), or null.
    const Entry* FindEntry(std::string_view section, std::string_view key) const;
    // The key's value text, or nothing when the section or the key is missing.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;

    // The integer syntax on its own: nothing for text that is not a number.
    static std::optional<std::int32_t> ParseInteger(std::string_view text);
    // Quoted keys lose their first and last character, whatever they are.
    static std::string Unquote(std::string_view text);

private:
    struct Index {
        std::size_t section;                               // the last section of a name
        std::unordered_map<std::string, std::size_t> keys; // folded key -> entry (last)
    };
    std::vector<Section> sections_;
    std::unordered_map<std::string, Index> index_; // folded section name -> lookup data
};

} // namespace vuveza::config
