// The Linux side: arguments and file names are bytes already.
#include "HostSystem.h"

#include "host/cli/CgroupCpuLimit.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace vuveza::host::host_system {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

// With the signal's default action a closed pipe would kill the tool in the middle of a write,
// before Run could clean up.
void PrepareStandardStreams() {
    signal(SIGPIPE, SIG_IGN);
}

std::string ExecutableDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.parent_path().string();
}

// The affinity mask counts first, the processors online when it cannot be had.
unsigned AllowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    long count = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                     ? CPU_COUNT(&allowed)
                     : sysconf(_SC_NPROCESSORS_ONLN);
    // A quota only lowers the count, and a part of a processor rounds up: 1.5 allows 2.
    if (const auto quota = CgroupCpuLimit())
        count = std::min(count, static_cast<long>(std::ceil(*quota)));
    // Never 0, even when sysconf answers -1.
    return static_cast<unsigned>(std::max(1L, count));
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

} // namespace vuveza::host::host_system
