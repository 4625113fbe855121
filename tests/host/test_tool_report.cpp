// vuveza-overlay's --report: a JSON line for every input of a batch, as each is done, that a
// script can read (docs/report.md), whole however the batch ends.
#include "OverlayTool.h"
#include "PngImage.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadPng;
using vuveza::test::ToolRun;

// Every input has its line, in input order: the output after renaming (two files of one name,
// two folders of one file name), the status and why, the modality, the frame and the time, and
// for a file done its notes as --notes gives them. A second run appends.
TEST_F(OverlayTool, TheReportHasALineForEveryInputWithItsOutputAfterRenaming) {
    fs::create_directories(Scratch("a"));
    const std::string ct = PydicomTestFile("CT_small.dcm"), mr = PydicomTestFile("MR_small.dcm");
    fs::copy_file(mr, Scratch("a/CT_small.dcm"));
    const std::vector<std::string> files{ct, Scratch("a/CT_small.dcm"), Write("empty.dcm", ""),
                                         Scratch("missing.dcm"), mr};
    std::vector<std::string> arguments{"--notes",      "-j",       "3",
                                       "--size",       "256x256",  "-d",
                                       Scratch("out"), "--report", Scratch("r.jsonl")};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = JsonLines(vuveza::test::Slurp(Scratch("r.jsonl")));
    const auto notes = JsonLines(run.out);
    ASSERT_EQ(lines.size(), files.size());
    // Repeats are numbered in the order of the names: the scratch folder's comes first.
    const bool scratchFirst = Scratch("a/CT_small.dcm") < ct;
    const struct {
        const char *output, *status, *modality, *error;
    } expected[] = {
        {scratchFirst ? "CT_small_2.png" : "CT_small.png", "ok", "CT", nullptr},
        {scratchFirst ? "CT_small.png" : "CT_small_2.png", "ok", "MR", nullptr},
        {"empty.png", "error", "", "is empty, not a DICOM file"},
        {"missing.png", "error", "", "no such file"},
        {"MR_small.png", "ok", "MR", nullptr},
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Json& line = lines[i];
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(line["file"], files[i]);
        EXPECT_EQ(fs::path(line["output"].get<std::string>()),
                  fs::path(Scratch(std::string("out/") + expected[i].output)));
        EXPECT_EQ(line["status"], expected[i].status);
        EXPECT_EQ(line["modality"], expected[i].modality);
        EXPECT_EQ(line["frame"], 1);
        EXPECT_GE(line["ms"].get<double>(), 0);
        EXPECT_EQ(line.contains("error"), expected[i].error != nullptr);
        if (expected[i].error) {
            EXPECT_EQ(line["error"].get<std::string>().rfind(expected[i].error, 0), 0u)
                << line["error"];
        }
        const bool ok = std::string(expected[i].status) == "ok";
        EXPECT_EQ(fs::exists(line["output"].get<std::string>()), ok);
        if (ok) {
            EXPECT_EQ(line["corners"], notes[i]["corners"]);
            EXPECT_EQ(line["viewer"], notes[i]["viewer"]);
            EXPECT_EQ(line["fontHeight"], notes[i]["fontHeight"]);
            EXPECT_EQ(line["visible"], true);
        }
    }
    const ToolRun notesOnly = Run({"--notes", "--report", Scratch("r.jsonl"), ct});
    ASSERT_EQ(notesOnly.exitCode, 0) << notesOnly.err;
    const auto appended = JsonLines(vuveza::test::Slurp(Scratch("r.jsonl")));
    ASSERT_EQ(appended.size(), files.size() + 1);
    EXPECT_EQ(appended.back()["file"], ct);
    EXPECT_TRUE(appended.back()["output"].is_null());
}

// Real folders of files others wrote (pydicom's test files, nibabel's), walked by -r: one line
// an input, and a valid image for every line that says ok.
TEST_F(OverlayTool, ARealFolderGetsOneLineAnInputAndAnImageForEveryOk) {
    const std::string nibabel =
        std::string(VUVEZA_UNIX_ROOT) + "/usr/lib/python3/dist-packages/nibabel/nicom/tests/data";
    VUVEZA_REQUIRE_INSTALLED(fs::exists(nibabel), "python3-nibabel's DICOM files");
    const std::string folder = std::string(VUVEZA_PYDICOM_DATA) + "/test_files";
    const ToolRun run = Run({"-r", "-j", "4", "--size", "128x128", "--file-timeout", "30", "-d",
                             Scratch("out"), "--report", Scratch("r.jsonl"), folder, nibabel});
    const auto lines = JsonLines(vuveza::test::Slurp(Scratch("r.jsonl")));
    std::size_t found = 0;
    for (const auto* root : {&folder, &nibabel})
        for (const auto& entry : fs::recursive_directory_iterator(*root))
            found += entry.is_regular_file() ? 1 : 0;
    ASSERT_EQ(lines.size(), found) << run.err;
    std::size_t ok = 0;
    for (const Json& line : lines) {
        const std::string output = line["output"];
        if (line["status"] == "ok") {
            ++ok;
            EXPECT_EQ(ReadPng(output).width, 128) << line["file"];
        } else {
            EXPECT_FALSE(line["error"].get<std::string>().empty()) << line["file"];
            EXPECT_FALSE(fs::exists(output)) << line["file"];
        }
    }
    EXPECT_GT(ok, 40u);
    EXPECT_NE(run.err.find(std::to_string(found) + " files, " + std::to_string(ok) + " ok"),
              std::string::npos)
        << run.err;
}

// A report that cannot be written stops the batch like any lost output: the file whose line
// was lost is not counted ok.
TEST_F(OverlayTool, AReportThatCannotBeWrittenStopsTheBatch) {
#if defined(_WIN32)
    const std::string full = "Z:/dev/full";
#else
    const std::string full = "/dev/full";
#endif
    if (!std::ofstream(full).is_open())
        GTEST_SKIP() << "this target has no full device";
    const std::string ct = PydicomTestFile("CT_small.dcm");
    const ToolRun run = Run({"--notes", "-j", "2", "--report", full, ct, ct, ct});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("the report " + full + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("; the batch stopped after 1 of 3 files"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("3 files, 0 ok, 1 failed, 2 not done"), std::string::npos) << run.err;
    EXPECT_EQ(JsonLines(run.out).size(), 1u); // its notes went out before its line was lost
}

} // namespace
