// The INI reader on arbitrary bytes: parse, then walk every section and key through each
// lookup, checking that the lookups agree with the section list (the last section and the last
// key of a name win).
#include "platform/text.h"
#include "vuveza/IniFile.h"

#include <cstdlib>
#include <map>
#include <string>

namespace {

using vuveza::platform::EqualsIgnoringAsciiCase;
using vuveza::platform::FoldedAscii;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vuveza::config::IniFile;
    const IniFile file =
        IniFile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const IniFile::Section& section : file.Sections()) {
        const IniFile::Section* seen = file.Find(section.name);
        Check(seen != nullptr && EqualsIgnoringAsciiCase(seen->name, section.name));
        // What a lookup must see: the last entry of each key in the section lookups see.
        std::map<std::string, const IniFile::Entry*> last;
        for (const IniFile::Entry& entry : seen->entries)
            last[FoldedAscii(entry.key)] = &entry;
        for (const IniFile::Entry& entry : section.entries) {
            const auto value = file.Value(section.name, entry.key);
            const auto expected = last.find(FoldedAscii(entry.key));
            const IniFile::Entry* wanted = expected == last.end() ? nullptr : expected->second;
            Check(value.has_value() == (wanted != nullptr));
            Check(!value || *value == wanted->value);
            Check(file.HasKey(section.name, entry.key) == value.has_value());
            Check(file.ReadInteger(section.name, entry.key, 7) ==
                  (wanted ? IniFile::ParseInteger(wanted->value).value_or(7) : 7));
            (void)file.ReadString(section.name, entry.key, "fallback");
            (void)IniFile::Unquote(entry.value);
            Check(vuveza::platform::TrimControlsAndBlanks(entry.key) == entry.key);
        }
    }
    return 0;
}
