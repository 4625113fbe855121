// vuveza-overlay under the faults of a large batch: standard output that cannot be written, a
// reader that goes away, an interruption in the middle, names that could break a line or the
// JSON. Nothing is lost or claimed that was not written, and what is written is whole.
#include "FileSizeLimit.h"
#include "OverlayTool.h"
#include "SmallFileSystem.h"
#include "ToolProcesses.h"

#include <algorithm>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::StartedTool;
using vuveza::test::ToolProcesses;
using vuveza::test::ToolRun;

// A device that is always full: Linux's, which wine shows below Z:.
#if defined(_WIN32)
const std::string kFullDevice = "Z:/dev/full";
const std::string kNoSpace = "[^;]+"; // the system's words for it
#else
const std::string kFullDevice = "/dev/full";
const std::string kNoSpace = "No space left on device";
#endif

bool HasFullDevice() {
    return std::ofstream(kFullDevice, std::ios::binary).is_open();
}

class OverlayBatchFaults : public OverlayTool {
protected:
    // A list of count copies of CT_small (one file named again and again, as a list may).
    std::string CopiesList(int count) const {
        std::string list;
        for (int i = 0; i < count; ++i)
            list += PydicomTestFile("CT_small.dcm") + "\n";
        return Write("copies.txt", list);
    }

    // "N" of "interrupted after N of M files", or of "the batch stopped after N of M files".
    static std::optional<std::size_t> DoneBefore(const std::string& err, const std::string& words) {
        std::smatch found;
        if (!std::regex_search(err, found, std::regex(words + " after ([0-9]+) of [0-9]+ file")))
            return std::nullopt;
        return std::stoul(found[1]);
    }

    // The summary's figures.
    static std::string Counted(std::size_t total, std::size_t ok, std::size_t failed) {
        std::string counted = std::to_string(total) + " files, " + std::to_string(ok) + " ok, " +
                              std::to_string(failed) + " failed";
        if (ok + failed < total)
            counted += ", " + std::to_string(total - ok - failed) + " not done";
        return counted;
    }
};

// Standard output that cannot take the notes: a device that is always full, a file system that
// fills up, a file size limit the notes outgrow. The batch stops at the first line that cannot
// be written, says so and why, and counts that file failed; what was written is whole lines
// of exactly the files counted ok. --help and --lint check their writes too (on the device: a
// file system has room again once the file is emptied for the next run).
TEST_F(OverlayBatchFaults, StandardOutputThatCannotBeWrittenStopsTheBatchAndSaysSo) {
    const vuveza::test::SmallFileSystem small(Scratch("small"), "64k");
    struct Case {
        std::string name, output, reason;
        std::uint64_t sizeLimit = 0;
    };
    std::vector<Case> cases;
    if (HasFullDevice())
        cases.push_back({"a full device", kFullDevice, kNoSpace});
    if (small.Mounted())
        cases.push_back({"a file system that fills", Scratch("small/notes.jsonl"), kNoSpace});
    else if (vuveza::test::FileSizeLimit::Supported())
        cases.push_back({"a file size limit (no tmpfs could be mounted)", Scratch("limited.jsonl"),
                         "File too large", 64 * 1024});
    if (cases.empty())
        GTEST_SKIP() << "this target has no full device, no tmpfs and no file size limit";
    const std::string list = CopiesList(300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<vuveza::test::FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        const auto run = [&](std::vector<std::string> arguments) {
            return vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch_,
                                         {{}, c.output, {}});
        };
        const ToolRun notes = run({"--notes", "-j", "4", "--files-from", list});
        const std::string written = c.output == kFullDevice ? "" : vuveza::test::Slurp(c.output);
        const ToolRun help = run({"--help"});
        const ToolRun lint = run({"--lint"});
        limit.reset();

        EXPECT_EQ(notes.exitCode, 1) << notes.err;
        const auto stopped =
            DoneBefore(notes.err, "standard output: " + c.reason + "; the batch stopped");
        ASSERT_TRUE(stopped) << notes.err;
        const std::size_t ok = *stopped - 1;
        EXPECT_NE(notes.err.find(Counted(300, ok, 1)), std::string::npos) << notes.err;
        EXPECT_EQ(JsonLines(written).size(), ok); // whole lines only
        if (c.output != kFullDevice) {
            EXPECT_GT(ok, 0u);
        }
        for (const ToolRun* other : {&help, &lint}) {
            if (c.output != kFullDevice)
                break;
            EXPECT_EQ(other->exitCode, 1) << other->err;
            EXPECT_TRUE(std::regex_match(
                other->err, std::regex("vuveza-overlay: standard output: " + c.reason + "\n")))
                << other->err;
        }
    }
}

// Images into a file system that fills in the middle of a batch (or, where none can be mounted,
// past a file size limit): each image that does not fit fails alone with the reason, leaves
// nothing behind, and the summary and the report count ok exactly the images that are there.
TEST_F(OverlayBatchFaults, ImagesIntoAFileSystemThatFillsAreCountedAsTheyAre) {
    const std::string folder = Scratch("small");
    const vuveza::test::SmallFileSystem small(folder, "300k");
    std::optional<vuveza::test::FileSizeLimit> limit;
    if (!small.Mounted()) {
        if (!vuveza::test::FileSizeLimit::Supported())
            GTEST_SKIP() << "no tmpfs can be mounted here and there is no file size limit";
        std::printf("no tmpfs could be mounted: a file size limit stands in for a full disk\n");
    }
    const std::string report = Scratch("r.jsonl");
    std::vector<std::string> arguments{"--size",      "256x256", "-j",           "3",
                                       "--png-level", "0",       "-d",           folder,
                                       "--report",    report,    "--files-from", CopiesList(40)};
    if (!small.Mounted())
        limit.emplace(150 * 1024); // smaller than every image, larger than the report
    const ToolRun run = Run(arguments);
    limit.reset();
    std::size_t images = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), ".png") << entry.path(); // no partial image
        ++images;
    }
    const auto lines = JsonLines(vuveza::test::Slurp(report));
    const auto ok = std::count_if(lines.begin(), lines.end(),
                                  [](const Json& line) { return line["status"] == "ok"; });
    EXPECT_EQ(static_cast<std::size_t>(ok), images);
    EXPECT_NE(run.err.find(" files, " + std::to_string(images) + " ok, "), std::string::npos)
        << run.err;
    if (small.Mounted()) {
        EXPECT_GT(images, 0u);
        EXPECT_LT(images, 40u);
        EXPECT_EQ(lines.size(), 40u);
        EXPECT_NE(run.err.find("(No space left on device)"), std::string::npos) << run.err;
    }
}

// Standard error that cannot be written stops the batch as well, with status 1.
TEST_F(OverlayBatchFaults, StandardErrorThatCannotBeWrittenStopsTheBatch) {
    if (!HasFullDevice())
        GTEST_SKIP() << "this target has no full device";
    const ToolRun run =
        vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL,
                              {"--notes", "-j", "2", PydicomTestFile("CT_small.dcm"),
                               Scratch("missing.dcm"), PydicomTestFile("MR_small.dcm")},
                              scratch_, {{}, {}, kFullDevice});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(JsonLines(run.out).size(), 1u); // the file before the one whose line was lost
}

// A reader that has what it wants and goes away (| head -1) ends the tool as it ends any Unix
// tool: by SIGPIPE, without a line of its own; on Windows with status 1. No worker stays.
TEST_F(OverlayBatchFaults, AReaderThatGoesAwayEndsTheToolQuietly) {
    const ToolProcesses processes;
    StartedTool tool(VUVEZA_OVERLAY_TOOL, {"--notes", "-j", "3", "--files-from", CopiesList(400)},
                     scratch_);
    const auto first = tool.ReadLine();
    ASSERT_TRUE(first);
    EXPECT_EQ(Json::parse(*first)["status"], "ok");
    tool.CloseOutput();
    const ToolRun run = tool.Wait();
#if defined(_WIN32)
    EXPECT_EQ(run.exitCode, 1);
#else
    EXPECT_EQ(run.signal, SIGPIPE) << run.exitCode;
#endif
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(processes.Running(), 0);
}

// SIGINT to the tool's process group (Ctrl+C in a terminal), SIGTERM to the tool alone (kill)
// and to its group (a scheduler ending a task): no file more is begun, the workers finish
// theirs, and what is done is whole: a notes line, a report line and a picture for every file
// counted, no partial picture, the summary after "interrupted after N of M files", status
// 128 + signal.
TEST_F(OverlayBatchFaults, AnInterruptionEndsTheBatchWithWholeOutputAndASummary) {
    const struct {
        const char* name;
        int signal;
        bool wholeGroup;
    } cases[] = {
        {"Ctrl+C", SIGINT, true},
        {"kill", SIGTERM, false},
        {"a scheduler", SIGTERM, true},
    };
    if (!StartedTool::Signals())
        GTEST_SKIP() << "this target has no signals";
    const std::string list = CopiesList(2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = Scratch(std::string("out-") + std::to_string(c.signal) +
                                        (c.wholeGroup ? "-group" : ""));
        const std::string report = out + ".jsonl";
        const ToolProcesses processes;
        StartedTool tool(VUVEZA_OVERLAY_TOOL,
                         {"--notes", "--size", "256x256", "-j", "3", "-d", out, "--report", report,
                          "--files-from", list},
                         scratch_);
        const auto first = tool.ReadLine();
        ASSERT_TRUE(first);
        tool.Signal(c.signal, c.wholeGroup);
        const ToolRun run = tool.Wait();
        EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
        const auto done = DoneBefore(run.err, "interrupted");
        ASSERT_TRUE(done) << run.err;
        EXPECT_LT(*done, 2000u);
        const auto lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_NE(
            lines[1].find(Counted(2000, *done, 0) + ", " + std::to_string(*done) + " PNGs written"),
            std::string::npos)
            << lines[1];
        EXPECT_EQ(JsonLines(run.out).size() + 1, *done); // the first was read already
        std::size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(out)) {
            EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
            ++pictures;
        }
        EXPECT_EQ(pictures, *done);
        const auto recorded = JsonLines(vuveza::test::Slurp(report));
        ASSERT_EQ(recorded.size(), *done);
        for (const Json& line : recorded)
            EXPECT_TRUE(line["status"] == "ok" && fs::exists(line["output"].get<std::string>()));
        EXPECT_EQ(processes.Running(), 0);
    }
}

// A name that holds a newline, an escape sequence or bytes that are not UTF-8: its error line
// stays one line with the characters escaped and sends the terminal nothing; in the JSON the
// name comes back byte for byte from "fileBytes". On Windows names are UTF-16 and cannot hold
// bytes that are not UTF-8, nor (on its file systems) control characters: there the names
// are of files that do not exist.
std::string DecodedBase64(const std::string& text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0, group = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        group = group << 6 | static_cast<unsigned>(digits.find(c));
        if ((bits += 6) >= 8)
            bytes += static_cast<char>((group >> (bits -= 8)) & 0xFF);
    }
    return bytes;
}

TEST_F(OverlayBatchFaults, NamesThatCouldBreakALineOrTheJsonStayWhole) {
    const struct {
        std::string name, shown;
        bool onWindows;
    } odd[] = {
        {"new\nline", "new\\nline", true},
        {"esc\x1b[31mred", "esc\\x1b[31mred", true},
        {"bytes\xff\xfe", "bytes\\xff\\xfe", false},
    };
    std::vector<std::string> files, missing, shown;
    for (const auto& o : odd) {
#if defined(_WIN32)
        if (!o.onWindows)
            continue;
#else
        files.push_back(Scratch(o.name + ".dcm"));
        fs::copy_file(PydicomTestFile("CT_small.dcm"), files.back());
#endif
        missing.push_back(Scratch("missing " + o.name + ".dcm"));
        shown.push_back("missing " + o.shown + ".dcm: no such file");
    }
    std::vector<std::string> arguments{"--notes", "-j", "2", "-d", Scratch("out")};
    arguments.insert(arguments.end(), files.begin(), files.end());
    arguments.insert(arguments.end(), missing.begin(), missing.end());
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1);

    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), missing.size() + 1) << run.err; // one a missing file, the summary
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    for (const std::string& escaped : shown)
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) {
                                    return line.find(escaped) != std::string::npos;
                                }),
                  1)
            << escaped << " in " << run.err;

    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), files.size() + missing.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string& name = i < files.size() ? files[i] : missing[i - files.size()];
        const Json& object = objects[i];
        EXPECT_EQ(object["status"], i < files.size() ? "ok" : "error") << name;
        const std::string back = object.contains("fileBytes")
                                     ? DecodedBase64(object["fileBytes"].get<std::string>())
                                     : object["file"].get<std::string>();
        EXPECT_EQ(back, name);
        EXPECT_EQ(object.contains("fileBytes"), name.find('\xff') != std::string::npos) << name;
    }
    for (const std::string& file : files)
        EXPECT_TRUE(fs::exists(Scratch("out/" + fs::path(file).stem().string() + ".png"))) << file;
}

} // namespace
