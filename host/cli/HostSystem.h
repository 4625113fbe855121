// What the tool needs from the system it runs on, apart from the component and GDI (those come
// through the platform API on both targets). One implementation per target: linux/ and
// windows/. Every text here is UTF-8, the tool's own encoding.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vuveza::host::host_system {

// The command line's arguments after the program's name.
std::vector<std::string> Arguments(int argc, char** argv);
// Standard output and error pass the tool's bytes on unchanged (no newline translation), a
// console shows them as UTF-8, and a write to a pipe whose reader went away fails instead of
// ending the process (SIGPIPE is ignored; OutputStream says so).
void PrepareStandardStreams();
// The folder of the running executable, empty when it cannot be told.
std::string ExecutableDirectory();
// How many processors this process may keep busy: those its affinity allows, fewer when a CPU
// quota (a cgroup's on Linux, a job object's on Windows) gives it less time; at least 1.
unsigned AllowedProcessors();
// std::fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);

} // namespace vuveza::host::host_system
