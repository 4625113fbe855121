// Fewer processors for the tool a test starts, as a scheduler or a container gives a process:
// an affinity mask of the first `count` processors this process may use (both targets; the
// tool inherits it), or a CPU quota of a cgroup the tool is started in (Linux, as root, where
// the cgroup file system takes a new group). One implementation per target in linux/ and
// windows/.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vuveza::test {

class NarrowedAffinity {
public:
    // Nothing changes when the target cannot narrow it, or there are not more than count.
    explicit NarrowedAffinity(unsigned count);
    ~NarrowedAffinity();
    NarrowedAffinity(const NarrowedAffinity&) = delete;
    NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;
    bool Narrowed() const { return narrowed_; }

private:
    bool narrowed_ = false;
    std::vector<unsigned char> previous_;
};

class CpuQuotaGroup {
public:
    // A group allowed `processors` processors' time; null and *why when none can be made.
    static std::unique_ptr<CpuQuotaGroup> Make(double processors, std::string* why);
    ~CpuQuotaGroup();
    // A command line that runs program with arguments inside the group: its program is the
    // first entry.
    std::vector<std::string> Inside(const std::string& program,
                                    const std::vector<std::string>& arguments) const;

private:
    explicit CpuQuotaGroup(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

} // namespace vuveza::test
