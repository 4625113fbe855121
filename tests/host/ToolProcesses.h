// The processes a run of the tool leaves behind: each run's environment holds a mark of its
// own (the workers inherit it), and whatever still carries it after the tool has ended was left
// running. One implementation per target in linux/ (/proc) and windows/ (none: not counted).
#pragma once

#include <string>

namespace vuveza::test {

class ToolProcesses {
public:
    // Sets the mark in the environment the tool will run in.
    ToolProcesses();
    static bool Countable();
    // The processes that carry this mark now.
    int Running() const;

private:
    std::string mark_;
};

} // namespace vuveza::test
