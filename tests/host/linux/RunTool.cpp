/*
 * Spawns the tool with its output redirected to two scratch files, waits for it to end, and only
 * then reads the files into the result. Variables set through SetToolEnvironment reach the child
 * because the spawn passes on this process's environ.
 */
#include "RunTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace vuveza::test {

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const std::string& input) {
    const std::string outPath = scratch + "/stdout.txt", errPath = scratch + "/stderr.txt";
    std::vector<std::string> all{tool};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of `all`, which must therefore be complete by now and
    // outlive the spawn.
    std::vector<char*> argv;
    for (auto& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file names are fixed and truncated on each run, so runs that overlap need different
    // scratch directories.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    ToolRun run;
    pid_t child = 0;
    // posix_spawn takes the path as given, without searching PATH. If it fails, run keeps its
    // defaults.
    if (posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage); // counts the workers the tool has waited for too
        run.peakKilobytes = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

void SetToolEnvironment(const char* name, const char* value) {
    // The 1 replaces a value that is already set.
    setenv(name, value, 1);
}

} // namespace vuveza::test
