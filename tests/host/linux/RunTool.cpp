/*
 * Runs command-line programs as child processes through posix_spawn and gathers what they write
 * and how they end. RunTool sends the streams to files, while RunOnTerminal puts standard error,
 * and standard output if asked, on a pseudo-terminal; both return after the child has ended.
 * StartedTool leaves the child running beside the caller, who reads its output piece by piece from
 * a pipe and may signal it before waiting for its end. The child gets the tool's own path as
 * argv[0] and the caller's environment as it is at that moment.
 */
#include "RunTool.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace vuveza::test {
namespace {

// The pointers lead into the strings of `all`, so that vector must stay alive and unchanged while
// the result is in use. The closing null is how the child finds the end of its arguments.
std::vector<char*> Argv(std::vector<std::string>& all) {
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// A tool that exits with 3 gives exitCode 3 and signal 0; one killed by SIGKILL gives exitCode -1
// and signal 9.
void Ended(int status, ToolRun& run) {
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const ToolStreams& streams) {
    // An empty path means capture: the stream goes to a file in scratch and is read back into the
    // result below. A path the caller named is left for the caller to read.
    const std::string outPath = streams.output.empty() ? scratch + "/stdout.txt" : streams.output;
    const std::string errPath = streams.error.empty() ? scratch + "/stderr.txt" : streams.error;
    std::vector<std::string> all{tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto argv = Argv(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Without an input path the child shares the caller's standard input.
    if (!streams.input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, streams.input.c_str(), O_RDONLY, 0);
    ToolRun run;
    pid_t child = 0;
    if (posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage); // counts the workers the tool has waited for too
        // Linux gives ru_maxrss in kilobytes, so it needs no conversion.
        run.peakKilobytes = usage.ru_maxrss;
        Ended(status, run);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (streams.output.empty())
        run.out = Slurp(outPath);
    if (streams.error.empty())
        run.err = Slurp(errPath);
    return run;
}

// What the tool writes to the terminal lands in `err`, its standard output included when outputToo
// is set. A terminal's default settings turn each "\n" into "\r\n", so expect that in the text.
// The result is nullopt when no pseudo-terminal could be opened, not when the tool fails to start.
std::optional<ToolRun> RunOnTerminal(const std::string& tool,
                                     const std::vector<std::string>& arguments,
                                     const std::string& scratch, bool outputToo) {
    int terminal = -1, device = -1;
    if (openpty(&terminal, &device, nullptr, nullptr, nullptr) != 0)
        return std::nullopt;
    const std::string outPath = scratch + "/stdout.txt";
    std::vector<std::string> all{tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto argv = Argv(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputToo)
        posix_spawn_file_actions_adddup2(&actions, device, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    posix_spawn_file_actions_adddup2(&actions, device, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose(&actions, terminal);
    ToolRun run;
    pid_t child = 0;
    const bool started =
        posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The caller's own copy of the device has to be closed before the loop: while it is open the
    // terminal does not report its end, and the last read would block.
    close(device);
    // The terminal reads EIO once the last process that had it open has ended.
    char bytes[4096];
    // Reading comes before waiting, because a child that fills the terminal's buffer stops until
    // somebody reads. An interrupted read is tried again and appends nothing.
    for (ssize_t got; started && ((got = read(terminal, bytes, sizeof bytes)) > 0 ||
                                  (got < 0 && errno == EINTR));)
        if (got > 0)
            run.err.append(bytes, static_cast<std::size_t>(got));
    close(terminal);
    if (started) {
        int status = 0;
        waitpid(child, &status, 0);
        Ended(status, run);
    }
    if (!outputToo)
        run.out = Slurp(outPath);
    return run;
}

struct StartedTool::Process {
    // 0 when no child was started, which Signal and AwaitEnd check before using it.
    pid_t pid = 0;
    int output = -1; // the read end of its standard output
};

StartedTool::StartedTool(const std::string& tool, const std::vector<std::string>& arguments,
                         const std::string& scratch)
    : process_(std::make_unique<Process>()) {
    errPath_ = scratch + "/stderr.txt";
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The copy that adddup2 makes on descriptor 1
    // does not carry the flag, so it stays open in the tool.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> all{tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    auto argv = Argv(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // With group 0 the child leads a new process group whose id is its own pid, so a signal to the
    // whole group reaches its workers and spares the test.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&process_->pid, tool.c_str(), &actions, &attributes, argv.data(), environ) != 0)
        process_->pid = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // While the caller held a write end, reading would not come to an end after the tool had gone.
    close(ends[1]);
    process_->output = ends[0];
}

StartedTool::~StartedTool() {
    Wait();
}

// Blocks until something arrives and appends at most 4096 bytes to buffered_. False means the
// output has ended, failed or was closed.
bool StartedTool::ReadMore() {
    for (;;) {
        char bytes[4096];
        const ssize_t got = process_->output < 0 ? 0 : read(process_->output, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffered_.append(bytes, static_cast<std::size_t>(got));
        return true;
    }
}

// The -1 makes a second call harmless and lets ReadMore report the end instead of reading a closed
// descriptor.
void StartedTool::CloseOutput() {
    if (process_->output >= 0)
        close(process_->output);
    process_->output = -1;
}

bool StartedTool::Signals() {
    return true;
}

void StartedTool::Signal(int signal, bool wholeGroup) {
    // A negative pid addresses the group set up in the constructor. Without the check, pid 0 would
    // send the signal to the caller's own process group.
    if (process_->pid > 0)
        kill(wholeGroup ? -process_->pid : process_->pid, signal);
}

ToolRun StartedTool::AwaitEnd() {
    ToolRun run;
    if (process_->pid > 0) {
        int status = 0;
        while (waitpid(process_->pid, &status, 0) < 0 && errno == EINTR) {
        }
        Ended(status, run);
    }
    return run;
}

// Replaces a value that is already set. Children receive the environment when they are spawned, so
// tools already running do not see the change.
void SetToolEnvironment(const char* name, const char* value) {
    setenv(name, value, 1);
}

} // namespace vuveza::test
