// vuveza-overlay end to end on broken input and bad command lines: one clear line each, the
// batch goes on, and the exit status says what went wrong.
#include "OverlayTool.h"

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::JsonLines;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ToolRun;

TEST_F(OverlayTool, BrokenInputGivesOneClearLineEachAndNoCrash) {
    fs::create_directory(Scratch("folder"));
    const std::string ct = vuveza::test::Slurp(PydicomTestFile("CT_small.dcm"));
    // 8-byte signature, IHDR and IEND of a 1x1 grey PNG: the start of any PNG.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\0\0\0\0:~\x9bU"
                          "\0\0\0\nIDATx\x9c"
                          "c\xf8\x0f\0\1\1\1\0\x18\xdd\x8d\xb0\0\0\0\0IEND\xae"
                          "B`\x82",
                          67);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Scratch("missing.dcm"), "no such file"},
        {Scratch("folder"), "is a directory"},
        {Write("empty.dcm", ""), "is empty"},
        // Cut inside the file meta information: not even a tolerant read finds an element.
        {Write("truncated.dcm", ct.substr(0, 140)), "is not a readable DICOM file"},
        {Write("meta-only.dcm", ct.substr(0, 300)), "is not a readable DICOM file"},
        {Write("picture.dcm", png), "is not a DICOM file"},
        {PydicomTestFile("no_meta.dcm"), "is not a DICOM file"},
    };
    std::vector<std::string> files;
    for (const auto& c : cases)
        files.push_back(c.path);
    for (const char* mode : {"--notes", "-d"}) {
        std::vector<std::string> arguments{mode};
        if (std::string(mode) == "-d")
            arguments.push_back(Scratch("out"));
        arguments.insert(arguments.end(), files.begin(), files.end());
        arguments.insert(arguments.end(), {"-j", "3"});
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << mode;
        const auto lines = Lines(run.err);
        ASSERT_EQ(lines.size(), std::size(cases) + 1) << run.err; // one each, and the summary
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(
                lines[i].rfind("vuveza-overlay: " + cases[i].path + ": " + cases[i].reason, 0), 0u)
                << lines[i];
        EXPECT_NE(lines.back().find("7 files, 0 ok, 7 failed"), std::string::npos) << lines.back();
        if (std::string(mode) == "--notes") {
            const auto objects = JsonLines(run.out);
            ASSERT_EQ(objects.size(), std::size(cases));
            for (std::size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(objects[i]["file"], cases[i].path);
                EXPECT_EQ(objects[i]["status"], "error");
            }
        } else {
            EXPECT_TRUE(fs::is_empty(Scratch("out")));
        }
    }
}

// Notes need no pixels, so any image size gives them; a picture gets the largest view of the
// image's shape, and this image then fails by what it holds.
TEST_F(OverlayTool, NotesTakeAnyImageSize) {
    const std::string huge = Huge();
    const ToolRun notes = Run({"--notes", huge});
    ASSERT_EQ(notes.exitCode, 0) << notes.err;
    EXPECT_EQ(JsonLines(notes.out).at(0)["status"], "ok") << notes.out;
    const ToolRun picture = Run({"-o", Scratch("huge.png"), huge});
    EXPECT_EQ(picture.exitCode, 1);
    EXPECT_NE(picture.err.find(huge + ": declares 60000 x 60000 x 1 x 16 bits a frame"),
              std::string::npos)
        << picture.err;
}

TEST_F(OverlayTool, BadCommandLinesStopBeforeAnyFileInOneLine) {
    const std::string ct = PydicomTestFile("CT_small.dcm");
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--notes", "--ini", Scratch("nowhere.ini"), ct}, "no such file"},
        {{"--notes", "--ini", scratch_, ct}, "not a regular file"},
        {{"--notes", "--component", Scratch("nowhere.so"), ct}, "component"},
        {{"--notes", "--component", Write("fake.so", "not a library"), ct}, "component"},
        {{"--notes", "--size", "12", ct}, "WIDTHxHEIGHT"},
        {{"--frobnicate", ct}, "unknown option"},
        {{ct}, "nothing to do"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        const auto lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(OverlayTool, HelpAndVersionGoToStandardOutput) {
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: vuveza-overlay"), std::string::npos);
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(
        std::regex_match(version.out, std::regex("vuveza-overlay [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
}

} // namespace
