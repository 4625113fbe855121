// vuveza-overlay as a Unix tool is expected to behave: its default number of jobs, its quiet
// mode, standard input and output as files, NUL-separated lists, and a line for whatever a
// batch skips.
#include "JpegImage.h"
#include "NarrowedProcessors.h"
#include "OverlayTool.h"
#include "PngImage.h"
#include "vuveza/test/ScopedEnvironment.h"

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadPng;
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

// "-" as a FILE is standard input and "-o -" writes the image to standard output, each the same
// as the file would give; whatever the tool keeps meanwhile is gone when it ends. Standard input
// is read once.
TEST_F(OverlayTool, StandardInputAndOutputStandInForFiles) {
    const std::string ct = PydicomTestFile("CT_small.dcm");
    const std::string temporary = Scratch("tmp");
    fs::create_directories(temporary);
    const vuveza::test::ScopedEnvironment temporaryFolder{
        {"TMPDIR", temporary.c_str()}, {"TMP", temporary.c_str()}, {"TEMP", temporary.c_str()}};

    const auto fromFile = JsonLines(Run({"--notes", ct}).out),
               fromInput = JsonLines(Run({"--notes", "-"}, ct).out);
    ASSERT_EQ(fromInput.size(), 1u);
    EXPECT_EQ(fromInput[0]["file"], "-");
    EXPECT_EQ(fromInput[0]["corners"], fromFile[0]["corners"]);
    EXPECT_EQ(Run({"--size", "64x64", "-d", Scratch("out"), "-"}, ct).exitCode, 0);
    EXPECT_EQ(ReadPng(Scratch("out/stdin.png")).width, 64);

    const struct {
        std::vector<std::string> arguments;
        const char* file;
        bool jpeg;
    } images[] = {
        {{"--size", "96x80", "-o", "-", ct}, "alone.png", false},
        {{"--size", "96x80", "-o", "-", "--format", "jpeg", "-"}, "alone.jpg", true},
    };
    for (const auto& image : images) {
        const ToolRun piped = vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, image.arguments, scratch_,
                                                    {ct, Scratch(image.file) + ".out", {}});
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        ASSERT_EQ(Run({"--size", "96x80", "-o", Scratch(image.file), ct}).exitCode, 0);
        if (image.jpeg)
            EXPECT_EQ(vuveza::test::ReadJpeg(Scratch(image.file) + ".out").width, 96);
        else
            EXPECT_EQ(ReadPng(Scratch(image.file) + ".out").width, 96);
        EXPECT_TRUE(vuveza::test::Slurp(Scratch(image.file) + ".out") ==
                    vuveza::test::Slurp(Scratch(image.file)))
            << image.file;
    }
    EXPECT_TRUE(fs::is_empty(temporary));

    for (const auto& twice : {std::vector<std::string>{"--notes", "-", "-"},
                              std::vector<std::string>{"--notes", "-", "--files-from", "-"}}) {
        const ToolRun refused = Run(twice, ct);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find("standard input can be read once"), std::string::npos)
            << refused.err;
    }
    const ToolRun both = Run({"--notes", "-o", "-", ct});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("-o - and --notes both write to standard output"), std::string::npos)
        << both.err;
}

// A list whose names end in NUL (find -print0) keeps names that hold a newline or end in a
// blank; a list that is missing or a folder says so and stops before any file.
TEST_F(OverlayTool, ListsMayEndTheirNamesInNulAndAMissingOneSaysSo) {
    std::vector<std::string> names{PydicomTestFile("CT_small.dcm"), Scratch("ends in blank ")};
#if !defined(_WIN32) // Windows names hold no newline
    names.push_back(Scratch("new\nline.dcm"));
#endif
    for (std::size_t i = 1; i < names.size(); ++i)
        fs::copy_file(PydicomTestFile("MR_small.dcm"), names[i]);
    std::string list;
    for (const auto& name : names)
        list += name + '\0';
    const ToolRun run = Run({"--notes", "--null", "--files-from", Write("list0", list)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(objects[i]["file"], names[i]);

    const struct {
        std::string list;
        const char* says;
    } unreadable[] = {{Scratch("missing.txt"), ": no such file"},
                      {scratch_, ": is a directory, not a list of files"}};
    for (const auto& c : unreadable) {
        const ToolRun refused = Run({"--notes", "--files-from", c.list});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.err, "vuveza-overlay: --files-from " + c.list + c.says + "\n");
    }
}

// What a walk of -r skips has its line: a link to nothing and a link that loops cost the batch
// (status 1), a link to a folder is not followed and says so; a link to a file is the file.
TEST_F(OverlayTool, LinksTheWalkSkipsHaveALineEach) {
    const fs::path tree = Scratch("tree");
    fs::create_directories(tree / "folder");
    fs::copy_file(PydicomTestFile("CT_small.dcm"), tree / "folder/ct.dcm");
    try {
        fs::create_symlink(PydicomTestFile("MR_small.dcm"), tree / "mr.dcm");
        fs::create_symlink(tree / "nowhere", tree / "dangling");
        fs::create_symlink(tree / "loop2", tree / "loop1");
        fs::create_symlink(tree / "loop1", tree / "loop2");
        fs::create_directory_symlink(tree / "folder", tree / "folder link");
    } catch (const fs::filesystem_error& error) {
        GTEST_SKIP() << "no symbolic links here: " << error.what();
    }
    const ToolRun run = Run({"--notes", "-r", tree.string()});
    EXPECT_EQ(run.exitCode, 1);
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(fs::path(objects[0]["file"].get<std::string>()), tree / "folder/ct.dcm");
    EXPECT_EQ(fs::path(objects[1]["file"].get<std::string>()), tree / "mr.dcm");
    for (const auto& [link, says] : std::vector<std::pair<const char*, const char*>>{
             {"dangling", "a link to nothing, skipped"},
             {"loop1", "a link that loops, skipped"},
             {"loop2", "a link that loops, skipped"},
             {"folder link", "a link to a folder, not followed"}})
        EXPECT_NE(run.err.find((tree / link).string() + ": " + says + "\n"), std::string::npos)
            << link << " in " << run.err;
    EXPECT_NE(run.err.find("2 files, 2 ok, 0 failed"), std::string::npos) << run.err;
}

// -q leaves standard error to what went wrong: no notice of a hidden overlay, no summary.
TEST_F(OverlayTool, QuietSaysOnlyWhatWentWrong) {
    const std::vector<std::string> files{PydicomTestFile("CT_small.dcm"), Scratch("missing.dcm")};
    std::vector<std::string> arguments{"--notes", "--size", "64x64"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ToolRun told = Run(arguments);
    EXPECT_EQ(Lines(told.err).size(), 3u) << told.err; // hidden, missing, summary
    arguments.push_back("-q");
    const ToolRun quiet = Run(arguments);
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.err, "vuveza-overlay: " + Scratch("missing.dcm") + ": no such file\n");
    EXPECT_EQ(quiet.out, told.out);
}

// The progress bar shows on a terminal only where it cannot land among the output: standard
// output elsewhere, or carrying nothing (-d); it is cleared before the summary. Never with -q,
// and an image is not written to a terminal.
TEST_F(OverlayTool, ProgressShowsWhereItCannotMixWithTheOutput) {
    const std::string ct = PydicomTestFile("CT_small.dcm");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool outputToo, bar;
    } cases[] = {
        {"pictures", {"--size", "64x64", "-d", Scratch("out"), ct, ct}, true, true},
        {"notes on the terminal", {"--notes", ct, ct}, true, false},
        {"notes to a file", {"--notes", ct, ct}, false, true},
        {"quiet", {"-q", "--size", "64x64", "-d", Scratch("out"), ct, ct}, true, false},
    };
    for (const auto& c : cases) {
        const auto run =
            vuveza::test::RunOnTerminal(VUVEZA_OVERLAY_TOOL, c.arguments, scratch_, c.outputToo);
        if (!run)
            GTEST_SKIP() << "this target gives the test no terminal";
        EXPECT_EQ(run->exitCode, 0) << c.name << ": " << run->err;
        const auto bar = run->err.find("\r[");
        EXPECT_EQ(bar != std::string::npos, c.bar) << c.name << ": " << run->err;
        if (bar != std::string::npos) {
            // Cleared: blanks over the whole bar, then the summary from the line's start.
            const auto summary = run->err.find("vuveza-overlay: 2 files");
            ASSERT_NE(summary, std::string::npos) << run->err;
            EXPECT_TRUE(
                std::regex_search(run->err.substr(bar, summary - bar), std::regex("\r {40,}\r$")))
                << c.name << ": " << run->err;
        }
    }
    const auto image =
        vuveza::test::RunOnTerminal(VUVEZA_OVERLAY_TOOL, {"-o", "-", ct}, scratch_, true);
    EXPECT_EQ(image->exitCode, 2);
    EXPECT_NE(image->err.find("-o -: standard output is a terminal"), std::string::npos);
}

} // namespace
