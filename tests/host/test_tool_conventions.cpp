// vuveza-overlay as a Unix tool is expected to behave: its default number of jobs, its quiet
// mode, standard input and output as files, NUL-separated lists, and a line for whatever a
// batch skips.
#include "NarrowedProcessors.h"
#include "OverlayTool.h"

#include <string>
#include <vector>

namespace {

using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ToolRun;

// The summary's count of jobs: without -j, the processors an affinity mask and a CPU quota
// leave the tool (one and a half processors' time keeps two busy).
TEST_F(OverlayTool, JobsFollowTheProcessorsTheToolMayUse) {
    std::vector<std::string> arguments{"--notes"};
    for (int i = 0; i < 12; ++i)
        arguments.push_back(PydicomTestFile("CT_small.dcm"));
    const auto jobs = [](const ToolRun& run) {
        std::smatch found;
        return std::regex_search(run.err, found, std::regex(", ([0-9]+) jobs?\\)\n$"))
                   ? std::stoi(found[1])
                   : -1;
    };
    {
        const vuveza::test::NarrowedAffinity two(2);
        if (!two.Narrowed())
            GTEST_SKIP() << "the affinity cannot be narrowed to 2 processors here";
        const ToolRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(jobs(run), 2) << run.err;
        arguments.insert(arguments.begin(), {"-j", "5"});
        EXPECT_EQ(jobs(Run(arguments)), 5); // -j wins
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    std::string why;
    const auto group = vuveza::test::CpuQuotaGroup::Make(1.5, &why);
    if (!group) {
        std::printf("the CPU quota is left out: %s\n", why.c_str());
        return;
    }
    std::vector<std::string> line = group->Inside(VUVEZA_OVERLAY_TOOL, arguments);
    const std::string program = line.front();
    line.erase(line.begin());
    vuveza::test::SetToolEnvironment("LC_ALL", "C");
    const ToolRun run = vuveza::test::RunTool(program, line, scratch_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(jobs(run), 2) << run.err;
}

} // namespace
