// The CPU time the cgroups of a Linux process allow it, in processors' worth: cgroup v2's
// cpu.max ("200000 100000" is 2), v1's cpu.cfs_quota_us over cpu.cfs_period_us, the smallest
// on the way from its own group up to the root of each hierarchy (a parent's quota holds its
// children too). What a container's CPU limit looks like from inside.
#pragma once

#include <filesystem>
#include <optional>

namespace vuveza::host {

// proc: the process's folder in /proc (its "cgroup" and "mountinfo" are read). Nothing when no
// quota is set or none can be read.
std::optional<double> CgroupCpuLimit(const std::filesystem::path& proc = "/proc/self");

} // namespace vuveza::host
