// Runs vuveza-overlay as a user would, in a child process, and collects what it says. One
// implementation per target in linux/ and windows/.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vuveza::test {

struct ToolRun {
    int exitCode = -1;      // -1: killed by a signal, or not started
    long peakKilobytes = 0; // the largest resident set of the tool and of its workers (Linux)
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The text's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Output goes through files in scratch rather than pipes so that a chatty child can never
// block. input: a file for the child's standard input, empty for none.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const std::string& input = {});

// Sets a variable of the environment the tool runs in (the test's own, which it inherits).
void SetToolEnvironment(const char* name, const char* value);

} // namespace vuveza::test
