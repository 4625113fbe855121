/*
 * Joins two tables of the process's /proc folder to find its quota files. CgroupMounts reads from
 * mountinfo which cgroup hierarchies are mounted and where; CgroupCpuLimit then takes each line of
 * cgroup, matches it to those mounts and climbs from the group's folder to the mount point, asking
 * GroupLimit at each step. A file that is missing or holds no number counts as no quota, so
 * nothing here fails.
 */
#include "host/cli/CgroupCpuLimit.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vuveza::host {
namespace {

namespace fs = std::filesystem;

// Empty text gives no parts at all, not one empty part; CgroupCpuLimit tells v2 by that.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// mountinfo writes a blank, a tab, a newline and a backslash in a path as \040, \011, \012, \134.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            text += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The word is counted from 0: in "200000 100000" word 1 is 100000. Text with anything after the
// number is refused.
std::optional<double> Number(const fs::path& file, std::size_t word) {
    std::ifstream stream(file);
    std::string text;
    for (std::size_t i = 0; i <= word && stream >> text; ++i) {
    }
    if (!stream)
        return std::nullopt;
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == text.size() ? std::optional(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt; // "max", or nothing
    }
}

// The quota a group folder sets, in processors.
std::optional<double> GroupLimit(const fs::path& group, bool version2) {
    const auto quota =
        version2 ? Number(group / "cpu.max", 0) : Number(group / "cpu.cfs_quota_us", 0);
    const auto period =
        version2 ? Number(group / "cpu.max", 1) : Number(group / "cpu.cfs_period_us", 0);
    // v1 writes -1 for no quota, and a period of 0 must not divide.
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return *quota / *period;
}

struct Mount {
    std::string root; // the folder of the hierarchy mounted
    fs::path point;   // where
    bool version2 = false;
    bool cpu = false; // v1: holds the cpu controller
};

std::vector<Mount> CgroupMounts(const fs::path& mountinfo) {
    std::vector<Mount> mounts;
    std::ifstream stream(mountinfo);
    for (std::string line; std::getline(stream, line);) {
        const auto fields = Split(line, ' ');
        // The number of optional fields before the "-" varies, so type, source and options are
        // counted from the dash: dash[1] to dash[3].
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        Mount mount{Unescaped(fields[3]), Unescaped(fields[4]), dash[1] == "cgroup2", false};
        if (dash[1] == "cgroup") {
            const auto options = Split(dash[3], ',');
            mount.cpu = std::find(options.begin(), options.end(), "cpu") != options.end();
        }
        if (mount.version2 || mount.cpu)
            mounts.push_back(mount);
    }
    return mounts;
}

} // namespace

std::optional<double> CgroupCpuLimit(const fs::path& proc) {
    const auto mounts = CgroupMounts(proc / "mountinfo");
    std::optional<double> limit;
    std::ifstream groups(proc / "cgroup");
    for (std::string line; std::getline(groups, line);) {
        // hierarchy:controllers:path, the controllers empty for v2.
        const auto first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const auto controllers = Split(line.substr(first + 1, second - first - 1), ',');
        // A v2 line such as "0::/a" has nothing between its colons.
        const bool version2 = controllers.empty();
        if (!version2 &&
            std::find(controllers.begin(), controllers.end(), "cpu") == controllers.end())
            continue;
        const std::string path = line.substr(second + 1);
        for (const Mount& mount : mounts) {
            if (mount.version2 != version2 || !path.starts_with(mount.root))
                continue;
            // The mount shows the hierarchy from its root down, so that prefix comes off: root
            // "/x", path "/x/job" and point "/cg" give "/cg/job". A leading slash left on would
            // make the join drop the mount point.
            const fs::path below = fs::path(path.substr(mount.root.size())).relative_path();
            fs::path group = below.empty() ? mount.point : mount.point / below;
            for (;; group = group.parent_path()) {
                if (const auto set = GroupLimit(group, version2))
                    limit = std::min(limit.value_or(*set), *set);
                // The parent of "/" is "/" itself, so the second test ends a climb that never
                // meets the mount point.
                if (group == mount.point || !group.has_relative_path())
                    break;
            }
        }
    }
    return limit;
}

} // namespace vuveza::host
