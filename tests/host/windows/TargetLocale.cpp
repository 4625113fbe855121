// Windows formats dates and times from the user's regional settings, and under wine a process
// whose LC_ALL is C has an American user (0x0409): short date M/d/yyyy, and time h:mm:ss tt,
// which the component turns into 24 hours without the AM/PM marker.
#include "TargetLocale.h"

#include <windows.h>

#include <regex>

namespace vuveza::test {
namespace {

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// "2004-08-26 18:50:59" as an American user sees it: "8/26/2004 18:50:59".
std::string AsUsEnglish(const std::string& iso) {
    static const std::regex date("([0-9]{4})-([0-9]{2})-([0-9]{2})"),
        time("([0-9]{2}):([0-9]{2}):([0-9]{2})");
    std::string out;
    std::smatch match;
    std::string rest = iso;
    while (std::regex_search(rest, match, date)) {
        out += match.prefix().str() + std::to_string(std::stoi(match[2])) + "/" +
               std::to_string(std::stoi(match[3])) + "/" + match[1].str();
        rest = match.suffix();
    }
    rest = out + rest;
    out.clear();
    while (std::regex_search(rest, match, time)) {
        const int hour = std::stoi(match[1]);
        out += match.prefix().str() + std::to_string(hour) + ":" + match[2].str() + ":" +
               match[3].str();
        rest = match.suffix();
    }
    return out + rest;
}

} // namespace

bool ToolRunsInLocale(const std::string& locale, std::string* why) {
    const LANGID wanted = locale == "C" ? 0x0409 : 0x0407;
    if (LANGIDFROMLCID(GetUserDefaultLCID()) == wanted)
        return true;
    *why = "the user's locale is the prefix's (ctest's RealFileNotes.GermanUser runs the German "
           "rows with a German user)";
    return false;
}

std::optional<std::string> DateNoteOnThisTarget(const std::string& locale,
                                                const std::string& linuxText, std::string* why) {
    if (locale == "C")
        return AsUsEnglish(linuxText);
    if (UnderWine()) {
        *why = "wine's German short date is d.M.yyyy (19.1.2004), Windows' dd.MM.yyyy";
        return std::nullopt;
    }
    return linuxText;
}

} // namespace vuveza::test
