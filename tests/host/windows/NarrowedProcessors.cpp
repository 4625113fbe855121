/*
 * Confines the test process to its lowest few processors while an object lives and puts the former
 * mask back when it goes; the CPU quota part only reports why it makes no group here.
 */
#include "NarrowedProcessors.h"

#include <windows.h>

namespace vuveza::test {

NarrowedAffinity::NarrowedAffinity(unsigned count) {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return;
    DWORD_PTR narrowed = 0;
    unsigned kept = 0;
    // Keeps the lowest set bits: of mask 1101 with a count of 2, 0101 remains. Shifting past the
    // top bit gives 0, which ends the loop when there are fewer processors than count.
    for (DWORD_PTR bit = 1; bit != 0 && kept < count; bit <<= 1)
        if (process & bit) {
            narrowed |= bit;
            ++kept;
        }
    if (narrowed == process)
        return;
    previous_.assign(reinterpret_cast<unsigned char*>(&process),
                     reinterpret_cast<unsigned char*>(&process) + sizeof process);
    narrowed_ = SetProcessAffinityMask(GetCurrentProcess(), narrowed) != 0;
}

NarrowedAffinity::~NarrowedAffinity() {
    if (narrowed_)
        SetProcessAffinityMask(GetCurrentProcess(),
                               *reinterpret_cast<DWORD_PTR*>(previous_.data()));
}

std::unique_ptr<CpuQuotaGroup> CpuQuotaGroup::Make(double, std::string* why) {
    *why = "Windows has no cgroups (its job objects' CPU caps are not tested)";
    return nullptr;
}

CpuQuotaGroup::~CpuQuotaGroup() = default;

std::vector<std::string> CpuQuotaGroup::Inside(const std::string& program,
                                               const std::vector<std::string>& arguments) const {
    std::vector<std::string> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    return line;
}

} // namespace vuveza::test
