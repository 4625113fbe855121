/*
 * Marks this test run with a random number in an environment variable, which tools started later
 * inherit, and counts the processes carrying that mark by scanning /proc.
 */
#include "ToolProcesses.h"

#include "RunTool.h"

#include <filesystem>
#include <random>

namespace vuveza::test {

ToolProcesses::ToolProcesses()
    : mark_("VUVEZA_TEST_RUN=" + std::to_string(std::random_device()())) {
    SetToolEnvironment("VUVEZA_TEST_RUN", mark_.substr(mark_.find('=') + 1).c_str());
}

bool ToolProcesses::Countable() {
    return true;
}

// The test itself is not counted: /proc shows the environment a process started with, not later
// setenv calls.
int ToolProcesses::Running() const {
    int running = 0;
    std::error_code error;
    // With the error code, a /proc that cannot be opened counts as 0 instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        // Entries end in NUL, so the mark matches a whole entry only.
        const std::string environment = '\0' + Slurp((entry.path() / "environ").string());
        if (environment.find('\0' + mark_ + '\0') != std::string::npos)
            ++running;
    }
    return running;
}

} // namespace vuveza::test
