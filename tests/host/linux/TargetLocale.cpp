#include "TargetLocale.h"

namespace vuveza::test {

bool ToolRunsInLocale(const std::string&, std::string*) {
    return true; // RunTool's child takes LC_ALL from SetToolEnvironment
}

std::optional<std::string> DateNoteOnThisTarget(const std::string&, const std::string& linuxText,
                                                std::string*) {
    return linuxText;
}

} // namespace vuveza::test
