// vuveza-overlay past one machine: --shard splits a list so that N runs of it do each file
// once, named as one batch of the whole list would name it; --skip-existing and --resume let a
// rerun do only what is not done.
#include "OverlayTool.h"
#include "PngImage.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ToolRun;

class OverlayShards : public OverlayTool {
protected:
    // Real files, and copies of one file under one name in several folders (whose outputs only
    // the whole list can name apart).
    std::vector<std::string> Inputs() const {
        std::vector<std::string> files;
        for (const auto& entry :
             fs::directory_iterator(std::string(VUVEZA_PYDICOM_DATA) + "/test_files"))
            if (entry.path().extension() == ".dcm")
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        for (int i = 0; i < 12; ++i) {
            const std::string folder = Scratch("copies/" + std::to_string(i));
            fs::create_directories(folder);
            fs::copy_file(PydicomTestFile("CT_small.dcm"), folder + "/CT_small.dcm");
            files.push_back(folder + "/CT_small.dcm");
        }
        return files;
    }
    std::string List(const std::string& name, const std::vector<std::string>& files) const {
        std::string list;
        for (const auto& file : files)
            list += file + "\n";
        return Write(name, list);
    }
    // file -> output, of every line of the reports.
    static std::multimap<std::string, std::string>
    Recorded(const std::vector<std::string>& reports) {
        std::multimap<std::string, std::string> recorded;
        for (const auto& report : reports)
            for (const Json& line : JsonLines(vuveza::test::Slurp(report)))
                recorded.emplace(line["file"].get<std::string>(),
                                 line["output"].get<std::string>());
        return recorded;
    }
};

// Four shards of a list, the list given to each in another order: every input is done once,
// under the name one batch of the whole list gives it.
TEST_F(OverlayShards, ShardsDoEveryFileOnceNamedAsTheWholeListNamesIt) {
    const auto files = Inputs();
    const ToolRun whole = Run({"--size", "64x64", "-q", "-d", Scratch("whole"), "--report",
                               Scratch("whole.jsonl"), "--files-from", List("list", files)});
    const auto expected = Recorded({Scratch("whole.jsonl")});
    ASSERT_EQ(expected.size(), files.size()) << whole.err;

    std::vector<std::string> reports;
    std::vector<std::size_t> sizes;
    for (int k = 1; k <= 4; ++k) {
        std::vector<std::string> order = files;
        if (k % 2 == 0)
            std::reverse(order.begin(), order.end());
        else
            std::rotate(order.begin(), order.begin() + 7 * k, order.end());
        reports.push_back(Scratch("shard-" + std::to_string(k) + ".jsonl"));
        const ToolRun shard = Run({"--size", "64x64", "-q", "-d", Scratch("whole"), "--shard",
                                   std::to_string(k) + "/4", "--report", reports.back(),
                                   "--files-from", List("list" + std::to_string(k), order)});
        sizes.push_back(JsonLines(vuveza::test::Slurp(reports.back())).size());
        EXPECT_GT(sizes.back(), files.size() / 8) << shard.err;
    }
    const auto sharded = Recorded(reports);
    EXPECT_EQ(sharded.size(), files.size());
    for (const auto& [file, output] : expected) {
        ASSERT_EQ(sharded.count(file), 1u) << file;
        EXPECT_EQ(sharded.find(file)->second, output) << file;
    }
}

// A rerun leaves out what is done. --skip-existing: the images there complete (not the one
// removed, nor the one cut short), each with a "skipped" line. --resume: what the earlier
// report says was done and is still there; a failed file is tried again. A report that does
// not exist yet leaves out nothing.
TEST_F(OverlayShards, ARerunDoesOnlyWhatIsNotDone) {
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(PydicomTestFile("CT_small.dcm"));
    files.push_back(Write("empty.dcm", ""));
    const std::string list = List("list", files), report = Scratch("r.jsonl");
    const auto run = [&](std::vector<std::string> more) {
        std::vector<std::string> arguments{"--size",       "64x64",        "-d",
                                           Scratch("out"), "--files-from", list};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Run(arguments);
    };
    const ToolRun first = run({"--resume", report, "--report", report});
    EXPECT_EQ(JsonLines(vuveza::test::Slurp(report)).size(), files.size()) << first.err;
    fs::remove(Scratch("out/CT_small_3.png"));
    fs::resize_file(Scratch("out/CT_small_5.png"), 100);

    const ToolRun skipping = run({"--skip-existing", "--report", Scratch("skip.jsonl"), "-j", "1"});
    const auto skipLines = JsonLines(vuveza::test::Slurp(Scratch("skip.jsonl")));
    ASSERT_EQ(skipLines.size(), files.size());
    std::map<std::string, std::string> statuses;
    for (const Json& line : skipLines)
        statuses[fs::path(line["output"].get<std::string>()).filename().string()] = line["status"];
    for (const char* name : {"CT_small.png", "CT_small_2.png", "CT_small_4.png", "CT_small_6.png"})
        EXPECT_EQ(statuses[name], "skipped") << name;
    for (const char* name : {"CT_small_3.png", "CT_small_5.png"})
        EXPECT_EQ(statuses[name], "ok") << name;
    EXPECT_EQ(statuses["empty.png"], "error");
    EXPECT_NE(skipping.err.find("7 files, 2 ok, 1 failed, 4 skipped"), std::string::npos)
        << skipping.err;
    EXPECT_EQ(vuveza::test::ReadPng(Scratch("out/CT_small_5.png")).width, 64);

    fs::remove(Scratch("out/CT_small_2.png"));
    const ToolRun resumed = run({"--resume", report, "--report", report});
    const auto lines = JsonLines(vuveza::test::Slurp(report));
    ASSERT_EQ(lines.size(), files.size() + 2) << resumed.err; // the missing image, the failed one
    EXPECT_EQ(fs::path(lines[files.size()]["output"].get<std::string>()).filename(),
              "CT_small_2.png");
    EXPECT_EQ(lines[files.size() + 1]["file"], Scratch("empty.dcm"));
    EXPECT_NE(resumed.err.find("7 files, 1 ok, 1 failed, 5 skipped"), std::string::npos)
        << resumed.err;

    const ToolRun unreadable = run({"--resume", scratch_});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_NE(unreadable.err.find("--resume " + scratch_ + ": cannot be read"), std::string::npos)
        << unreadable.err;
}

} // namespace
