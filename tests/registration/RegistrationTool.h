// Runs vuveza-regsvr as a shell would, against the test's own registry, and keeps what it
// said. Linux only: under wine regsvr32 is run by CTest itself.
#pragma once

#include "TempRegistry.h"

#if !defined(_WIN32)
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace vuveza::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunRegistrationTool(const TempRegistry& registry, const std::string& arguments) {
    const std::string out = registry.Folder() + "/tool.out", err = registry.Folder() + "/tool.err";
    const std::string command = std::string("'") + VUVEZA_REGSVR_PATH + "' " + arguments + " >'" +
                                out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
}

} // namespace vuveza::test
#endif
