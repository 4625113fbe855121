// Runs vuveza-overlay as a user would, in a child process, and collects what it says. One
// implementation per target in linux/ and windows/.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vuveza::test {

struct ToolRun {
    int exitCode = -1;      // -1: killed by a signal, or not started
    int signal = 0;         // the signal that ended it (Linux)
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

// Where a run's standard streams go: input from a file (empty: none); output and error to files
// the caller names (empty: scratch/stdout.txt and scratch/stderr.txt, read back into out and
// err). Files rather than pipes, so that a chatty child can never block.
struct ToolStreams {
    std::string input, output, error;
};

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const ToolStreams& streams = {});

// The tool run with its standard error on a terminal (a pseudo-terminal the test reads), and
// its standard output on that terminal too or (outputToo false) in scratch/stdout.txt: err
// holds all the terminal showed, out the file. Nothing where the target has no terminals to
// give (Windows: a console the test can read is not to be had).
std::optional<ToolRun> RunOnTerminal(const std::string& tool,
                                     const std::vector<std::string>& arguments,
                                     const std::string& scratch, bool outputToo);

// The tool left running, for what a test does to a batch under way: its standard output is a
// pipe the test reads line by line and may close (a reader that goes away), and it may be sent
// a signal. Its standard error goes to scratch/stderr.txt.
class StartedTool {
public:
    StartedTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch);
    ~StartedTool();
    StartedTool(const StartedTool&) = delete;
    StartedTool& operator=(const StartedTool&) = delete;

    // The next line of its standard output, without its newline; nothing at the end.
    std::optional<std::string> ReadLine();
    void CloseOutput();
    // Sends signal to the tool alone, or to its whole process group as a terminal does (the tool
    // is started as the leader of a group of its own), where the target has signals.
    static bool Signals();
    void Signal(int signal, bool wholeGroup);
    // Waits for its end; out holds what was not read, err its standard error.
    ToolRun Wait();

private:
    // Appends what the tool wrote next to buffered_; false at the end of its output.
    bool ReadMore();
    // Waits for the tool to end: its exit code, or the signal that ended it.
    ToolRun AwaitEnd();

    struct Process;
    std::unique_ptr<Process> process_;
    std::string buffered_, errPath_;
    std::optional<ToolRun> ended_;
};

inline ToolRun StartedTool::Wait() {
    if (!ended_) {
        while (ReadMore()) {
        }
        CloseOutput();
        ended_ = AwaitEnd();
        ended_->out = buffered_;
        ended_->err = Slurp(errPath_);
    }
    return *ended_;
}

inline std::optional<std::string> StartedTool::ReadLine() {
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (!ReadMore())
            return std::nullopt;
    }
}

// Sets a variable of the environment the tool runs in (the test's own, which it inherits).
void SetToolEnvironment(const char* name, const char* value);

} // namespace vuveza::test
