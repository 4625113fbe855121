// The files a batch of vuveza-overlay writes: a bad file among good ones, a failed write that
// leaves nothing behind, a worker's files the same whatever came before them, folder trees
// mirrored, lists read, and JPEG.
#include "FileSizeLimit.h"
#include "JpegImage.h"
#include "OverlayLayout.h"
#include "OverlayTool.h"
#include "PngImage.h"
#include "SmallFileSystem.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::FindOverlay;
using vuveza::test::IsDark;
using vuveza::test::JsonLines;
using vuveza::test::Layout;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomCharsetFile;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadJpeg;
using vuveza::test::ReadPng;
using vuveza::test::RgbImage;
using vuveza::test::ToolRun;

TEST_F(OverlayTool, ABadFileInTheMiddleOfABatchLeavesTheRestWritten) {
    const ToolRun run =
        Run({"--size", "256x256", "-d", Scratch("out"), PydicomTestFile("CT_small.dcm"),
             Write("empty.dcm", ""), PydicomTestFile("MR_small.dcm")});
    EXPECT_EQ(run.exitCode, 1);
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "vuveza-overlay: " + Scratch("empty.dcm") + ": is empty, not a DICOM file");
    EXPECT_NE(lines[1].find("3 files, 2 ok, 1 failed, 2 PNGs written"), std::string::npos)
        << lines[1];
    for (const char* name : {"CT_small.png", "MR_small.png"})
        EXPECT_EQ(ReadPng(Scratch(std::string("out/") + name)).width, 256) << name;
    EXPECT_FALSE(fs::exists(Scratch("out/empty.png")));
}

// An image that cannot be written whole leaves nothing under its name (nor a temporary file):
// a file system that is full, and a file size limit the image does not fit. The tmpfs case
// needs the right to mount and is left out without it.
TEST_F(OverlayTool, AFailedWriteLeavesNoPartialImageAndNamesTheFile) {
    const std::string full = Scratch("full");
    const vuveza::test::SmallFileSystem small(full, "48k");
    const bool mounted = small.Mounted();

    struct Case {
        const char* name;
        std::string folder;
        std::uint64_t sizeLimit; // 0: none
        const char* error;
    };
    std::vector<Case> cases;
    if (vuveza::test::FileSizeLimit::Supported())
        cases.push_back({"file size limit", Scratch("limited"), 32 * 1024, "File too large"});
    if (mounted)
        cases.push_back({"full file system", full, 0, "No space left on device"});
    if (cases.empty())
        GTEST_SKIP() << "this target has no file size limit, and no tmpfs could be mounted";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = c.folder + "/CT_small.png";
        std::optional<vuveza::test::FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        const ToolRun run = Run({"--size", "1024x1024", "--png-level", "0", "-d", c.folder,
                                 PydicomTestFile("CT_small.dcm")});
        limit.reset();
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("cannot write " + output + " (" + c.error + ")"), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_empty(c.folder)) << "something was left in " << c.folder;
    }
    if (!mounted)
        std::printf("the full file system case needs the right to mount a tmpfs; left out\n");
}

// A worker keeps its Info object, its drawing surface and its encoder from file to file: every
// picture of a batch in one worker must be the picture its file gives alone, whatever came before
// it (taller, in colour, with other notes, a failure, or a frame whose pixel data the file cuts
// short), down to the bytes of the file. The view is large enough that the pictures compress to
// more than the encoder's first buffer holds.
TEST_F(OverlayTool, AWorkersFilesLookAsIfEachWereAlone) {
    const std::vector<std::string> files{PydicomTestFile("JPEG-lossy.dcm"),
                                         PydicomTestFile("CT_small.dcm"),
                                         PydicomTestFile("MR_truncated.dcm"),
                                         PydicomTestFile("SC_rgb_rle.dcm"),
                                         Write("empty.dcm", ""),
                                         PydicomTestFile("MR_small.dcm"),
                                         PydicomTestFile("ExplVR_BigEnd.dcm")};
    std::vector<std::string> batch{"--size", "600x480", "-j", "1", "-d", Scratch("batch")};
    batch.insert(batch.end(), files.begin(), files.end());
    EXPECT_EQ(Run(batch).exitCode, 1);
    for (const std::string& file : files) {
        const std::string name = fs::path(file).stem().string() + ".png";
        const ToolRun alone = Run({"--size", "600x480", "-o", Scratch("alone.png"), file});
        if (alone.exitCode != 0) {
            EXPECT_FALSE(fs::exists(Scratch("batch/" + name))) << name;
            continue;
        }
        const RgbImage one = ReadPng(Scratch("alone.png")),
                       inBatch = ReadPng(Scratch("batch/" + name));
        // By their pixels: libisal's deflate, valid as it is, now and then compresses the same
        // scanlines to other bytes in another process (about one process in a thousand on a
        // 15-core VM, with every input and buffer alike). Within a process it does not, and
        // test_png_writer holds the encoder to the same bytes after a larger picture.
        EXPECT_EQ(one.width, 600) << name;
        EXPECT_TRUE(one.rgb == inBatch.rgb) << name;
    }
}

TEST_F(OverlayTool, AFolderTreeIsWalkedInOrderAndMirroredUnderTheOutputFolder) {
    // Three files named 1.dcm in different folders.
    for (const char* folder : {"tree/a", "tree/b/c"})
        fs::create_directories(Scratch(folder));
    fs::copy_file(PydicomTestFile("CT_small.dcm"), Scratch("tree/b/1.dcm"));
    fs::copy_file(PydicomTestFile("MR_small.dcm"), Scratch("tree/a/1.dcm"));
    fs::copy_file(PydicomTestFile("MR_small.dcm"), Scratch("tree/b/c/1.dcm"));
    const std::vector<std::string> mirrored = {"a/1.png", "b/1.png", "b/c/1.png"};

    const ToolRun notes = Run({"--notes", "-r", Scratch("tree")});
    ASSERT_EQ(notes.exitCode, 0) << notes.err;
    const auto objects = JsonLines(notes.out);
    ASSERT_EQ(objects.size(), 3u);
    // As paths: Windows joins the folder and what was found below it with its own separator.
    const auto file = [&](std::size_t i) {
        return fs::path(objects[i]["file"].get<std::string>());
    };
    EXPECT_EQ(file(0), fs::path(Scratch("tree/a/1.dcm")));
    EXPECT_EQ(file(1), fs::path(Scratch("tree/b/1.dcm")));
    EXPECT_EQ(file(2), fs::path(Scratch("tree/b/c/1.dcm")));

    // Outputs from before, of this batch and of another: only the batch's are rewritten.
    fs::create_directories(Scratch("out/a"));
    Write("out/a/1.png", "old");
    Write("out/keep.png", "someone else's");
    for (const char* jobs : {"-j2", "-j1"}) {
        const ToolRun run =
            Run({"-r", "--size", "256x256", jobs, "-d", Scratch("out"), Scratch("tree")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("3 files, 3 ok, 0 failed, 3 PNGs written"), std::string::npos)
            << run.err;
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(Scratch("out")))
            if (entry.is_regular_file())
                found.push_back(fs::relative(entry.path(), Scratch("out")).generic_string());
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = mirrored;
        expected.push_back("keep.png");
        EXPECT_EQ(found, expected) << jobs;
        for (const auto& name : mirrored)
            EXPECT_EQ(ReadPng(Scratch("out/" + name)).width, 256) << name;
        EXPECT_EQ(vuveza::test::Slurp(Scratch("out/keep.png")), "someone else's");
    }

    // Without -r a folder is one bad FILE, and says how to walk it.
    const ToolRun plain = Run({"--notes", Scratch("tree")});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("is a directory, not a DICOM file (-r draws the files below it)"),
              std::string::npos)
        << plain.err;
}

TEST_F(OverlayTool, AListOnStandardInputAddsItsFilesAndAMissingOneIsReported) {
    const std::string list =
        Write("list.txt", PydicomTestFile("CT_small.dcm") + "\n\n" + Scratch("missing.dcm") +
                              "\r\n" + PydicomTestFile("MR_small.dcm") + "\r\n");
    const ToolRun run =
        Run({"--notes", "-j", "2", PydicomCharsetFile("chrX1.dcm"), "--files-from", "-"}, list);
    EXPECT_EQ(run.exitCode, 1);
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 4u);
    const std::string order[] = {PydicomCharsetFile("chrX1.dcm"), PydicomTestFile("CT_small.dcm"),
                                 Scratch("missing.dcm"), PydicomTestFile("MR_small.dcm")};
    for (std::size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]["file"], order[i]);
    EXPECT_EQ(objects[2]["status"], "error");
    EXPECT_NE(run.err.find("vuveza-overlay: " + Scratch("missing.dcm") + ": no such file"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("4 files, 3 ok, 1 failed"), std::string::npos) << run.err;

    const ToolRun unreadable = Run({"--notes", "--files-from", Scratch("nowhere.txt")});
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_NE(unreadable.err.find("nowhere.txt: no such file"), std::string::npos);
}

TEST_F(OverlayTool, JpegOutputDecodesAndShowsTheOverlay) {
    const std::string white = ColouredIni("0xFFFFFF");
    const ToolRun one = Run({"--ini", white, "--wc", "-30000", "--ww", "1", "-o",
                             Scratch("ct.jpeg"), PydicomTestFile("CT_small.dcm")});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_NE(one.err.find("1 JPEG written"), std::string::npos) << one.err;
    const ToolRun many =
        Run({"--ini", white, "--format", "jpeg", "--jpeg-quality", "60", "-d", Scratch("out"),
             PydicomTestFile("CT_small.dcm"), PydicomTestFile("MR_small.dcm")});
    ASSERT_EQ(many.exitCode, 0) << many.err;
    for (const char* name : {"ct.jpeg", "out/CT_small.jpg", "out/MR_small.jpg"}) {
        const RgbImage image = ReadJpeg(Scratch(name));
        ASSERT_EQ(image.width, 512) << name;
        ASSERT_EQ(image.height, 512) << name;
        EXPECT_EQ(ReadPng(Scratch(name)).width, 0) << name; // a JPEG, not a PNG so named
    }
    // The CT drawn all white under its white text: the text's dark shadow is what shows.
    const Layout shadow = FindOverlay(ReadJpeg(Scratch("ct.jpeg")), IsDark);
    EXPECT_GT(shadow.total, 500);
    EXPECT_FALSE(shadow.quadrant[0].Empty());
    EXPECT_EQ(shadow.inMiddle, 0);

    const ToolRun refused = Run({"-o", Scratch("ct.tif"), PydicomTestFile("CT_small.dcm")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("the name must end in .png (PNG), or .jpg or .jpeg (JPEG)"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(Scratch("ct.tif")));
}

} // namespace
