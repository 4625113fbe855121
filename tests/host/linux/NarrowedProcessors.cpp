/*
 * Limits a child's processors in two ways: by shrinking the calling thread's affinity mask, which
 * children started from it inherit until the destructor puts the old mask back, or by making a
 * cgroup with a CPU quota. The group limits nothing until a command line from Inside is run. It
 * must outlive that run, since its destructor removes the folder.
 */
#include "NarrowedProcessors.h"

#include <sched.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace vuveza::test {

NarrowedAffinity::NarrowedAffinity(unsigned count) {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
        static_cast<unsigned>(CPU_COUNT(&allowed)) <= count)
        return;
    previous_.assign(reinterpret_cast<unsigned char*>(&allowed),
                     reinterpret_cast<unsigned char*>(&allowed) + sizeof allowed);
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    // Takes the lowest allowed CPUs, which need not start at 0: with 2, 3 and 5 allowed and a
    // count of 2, the new mask holds 2 and 3.
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < static_cast<int>(count); ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &narrowed);
            ++kept;
        }
    narrowed_ = sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
}

NarrowedAffinity::~NarrowedAffinity() {
    if (narrowed_)
        sched_setaffinity(0, previous_.size(), reinterpret_cast<cpu_set_t*>(previous_.data()));
}

std::unique_ptr<CpuQuotaGroup> CpuQuotaGroup::Make(double processors, std::string* why) {
    namespace fs = std::filesystem;
    const std::string name = "vuveza-test-" + std::to_string(std::random_device()());
    // Microseconds of CPU time per period: 1.5 processors give a quota of 150000 in each 100000.
    const auto period = 100000, quota = static_cast<int>(processors * period);
    // v1's cpu hierarchy, else v2's root where the cpu controller is handed down.
    const fs::path v1 = "/sys/fs/cgroup/cpu", v2 = "/sys/fs/cgroup";
    std::error_code error;
    if (fs::exists(v1 / "cpu.cfs_quota_us") && fs::create_directory(v1 / name, error)) {
        std::ofstream(v1 / name / "cpu.cfs_period_us") << period;
        if (std::ofstream(v1 / name / "cpu.cfs_quota_us") << quota)
            return std::unique_ptr<CpuQuotaGroup>(new CpuQuotaGroup((v1 / name).string()));
        fs::remove(v1 / name, error);
    }
    std::ifstream handed(v2 / "cgroup.subtree_control");
    const std::string controllers((std::istreambuf_iterator<char>(handed)), {});
    if (controllers.find("cpu") != std::string::npos && fs::create_directory(v2 / name, error)) {
        if (std::ofstream(v2 / name / "cpu.max") << quota << " " << period)
            return std::unique_ptr<CpuQuotaGroup>(new CpuQuotaGroup((v2 / name).string()));
        fs::remove(v2 / name, error);
    }
    *why = "no cgroup with a CPU quota can be made here (it needs root and a cgroup file "
           "system that takes new groups)";
    return nullptr;
}

CpuQuotaGroup::~CpuQuotaGroup() {
    // The group is empty once the tool has ended.
    std::error_code error;
    // Not remove_all: a cgroup's own files cannot be deleted, but its folder can once no process
    // is left in it. A failure is ignored.
    std::filesystem::remove(folder_, error);
}

// The script sees folder_ as $0 and the program with its arguments as "$@", so none is parsed as
// shell text. The && keeps the program from running outside the group when the move fails.
std::vector<std::string> CpuQuotaGroup::Inside(const std::string& program,
                                               const std::vector<std::string>& arguments) const {
    // The shell moves itself into the group and becomes the program: names stay arguments.
    std::vector<std::string> line{"/bin/sh", "-c", "echo $$ > \"$0/cgroup.procs\" && exec \"$@\"",
                                  folder_, program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

} // namespace vuveza::test
