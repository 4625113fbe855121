// vuveza-overlay on files that crash, exhaust or hang DICOM readers and decoders, each in the
// middle of good files: the batch names the file and why, gives it its JSON object with status
// "error", writes every other output and ends with its summary and exit status 1.
#include "HostileFiles.h"
#include "PngImage.h"
#include "RunTool.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using vuveza::test::Lines;
using vuveza::test::ToolRun;

const std::string kTestFiles = VUVEZA_PYDICOM_DATA "/test_files/";
const char* kDeflatedReadErrors =
    "read with errors (I/O suspension or premature end of stream; (4141,4141) claims 3166485692 "
    "bytes, only 1048576 follow it: cut to 1048576)";

class HostileFiles : public testing::Test {
protected:
    void SetUp() override {
        VUVEZA_REQUIRE_INSTALLED(fs::exists(kTestFiles + "CT_small.dcm"),
                                 "python3-pydicom's test files");
        folder_.emplace("hostile");
        scratch_ = folder_->Path().string();
    }
    std::string Scratch(const std::string& name) const {
        return (fs::path(scratch_) / name).string();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Scratch(name), std::ios::binary) << bytes;
        return Scratch(name);
    }
    ToolRun Run(std::vector<std::string> arguments) const {
        setenv("LC_ALL", "C", 1);
        return vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch_);
    }

    std::optional<vuveza::test::ScratchDirectory> folder_;
    std::string scratch_; // its path
};

TEST_F(HostileFiles, EachCostsItsOwnFileAndTheBatchGoesOn) {
    const struct {
        std::string path;
        std::vector<std::string> reasons; // one of them, after "FILE: "
        bool usedForNotes = false;        // what was read is enough for the notes
        bool silentForNotes = false;      // and nothing the notes need fails
    } hostile[] = {
        {Write("deep.dcm", vuveza::test::DeepSequence(100000)),
         {"is not read: its sequences nest more than 128 deep"}},
        // The window of the notes is then the viewer's own (none): only the picture fails.
        {Write("rle.dcm", vuveza::test::LyingRle()),
         {"has an RLE frame whose segment 3 lies outside its 332 bytes"},
         true,
         true},
        // The tolerant read keeps the elements and cuts the claim to the bytes that are there.
        {Write("deflated.dcm", vuveza::test::DeflatedLyingLength()),
         {std::string(kDeflatedReadErrors) + "; what could be read is used",
          std::string(kDeflatedReadErrors) + " and has no pixel data"},
         true},
        {Write("declared.dcm", vuveza::test::DeclaredImage(46341, 46341, 10240)),
         {"declares 46341 x 46341 x 1 x 16 bits a frame (4096 MB) but holds 10 KB of pixel "
          "data, less than frame 1 needs"}},
    };
    const std::string good[] = {kTestFiles + "CT_small.dcm", kTestFiles + "MR_small.dcm",
                                kTestFiles + "SC_rgb_rle.dcm", kTestFiles + "JPEG-lossy.dcm"};
    std::vector<std::string> files{good[0]};
    for (std::size_t i = 0; i < std::size(hostile); ++i) {
        files.push_back(hostile[i].path);
        files.push_back(good[(i + 1) % std::size(good)]);
    }
    for (const char* mode : {"--notes", "-d"}) {
        std::vector<std::string> arguments{mode};
        if (std::string(mode) == "-d")
            arguments.push_back(Scratch("out"));
        arguments.insert(arguments.end(), {"--size", "320x320", "-j", "2"});
        arguments.insert(arguments.end(), files.begin(), files.end());
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const bool notes = std::string(mode) == "--notes";
        std::vector<const std::remove_reference_t<decltype(hostile[0])>*> said; // with a line
        for (const auto& h : hostile)
            if (!(notes && h.silentForNotes))
                said.push_back(&h);
        const auto lines = Lines(run.err);
        ASSERT_EQ(lines.size(), said.size() + 1) << run.err;
        for (std::size_t i = 0; i < said.size(); ++i) {
            const std::string prefix = "vuveza-overlay: " + said[i]->path + ": ";
            EXPECT_TRUE(std::any_of(
                said[i]->reasons.begin(), said[i]->reasons.end(),
                [&](const std::string& reason) { return lines[i].starts_with(prefix + reason); }))
                << lines[i];
        }
        const std::size_t failed =
            std::count_if(std::begin(hostile), std::end(hostile),
                          [&](const auto& h) { return !(notes && h.usedForNotes); });
        EXPECT_NE(lines.back().find(std::to_string(files.size()) + " files, " +
                                    std::to_string(files.size() - failed) + " ok, " +
                                    std::to_string(failed) + " failed"),
                  std::string::npos)
            << lines.back();
        if (notes) {
            const auto objects = Lines(run.out);
            ASSERT_EQ(objects.size(), files.size());
            for (std::size_t i = 0; i < files.size(); ++i) {
                const Json json = Json::parse(objects[i]);
                EXPECT_EQ(json["file"], files[i]);
                const bool used = i % 2 == 0 || hostile[i / 2].usedForNotes;
                EXPECT_EQ(json["status"], used ? "ok" : "error") << objects[i];
            }
        } else {
            for (std::size_t i = 0; i < files.size(); i += 2) {
                const auto png = Scratch("out/" + fs::path(files[i]).stem().string() + ".png");
                EXPECT_EQ(vuveza::test::ReadPng(png).width, 320) << png;
            }
        }
    }
}

// A configuration of ten thousand notes hides the overlay in every view; the notes, the picture
// and the search for a view that would show them stay cheap (it took minutes under ASan when
// each note laid its corner out again and each probe attached every note).
TEST_F(HostileFiles, TenThousandSectionsCostAFileLittle) {
    std::string ini = "[General]\nMinFontHeight=10\nMaxFontHeight=18\n";
    for (int i = 0; i < 10000; ++i)
        ini += "[Entry" + std::to_string(i) +
               "]\nModality=\"CT\"\nTag=0x00100010\nDescriptor=\"Name " + std::to_string(i) +
               ": \"\nLocation=\"TLC\"\n";
    const std::string many = Write("many.ini", ini);
    for (const char* mode : {"--notes", "-o"}) {
        std::vector<std::string> arguments{"--ini", many, mode};
        if (std::string(mode) == "-o")
            arguments.push_back(Scratch("many.png"));
        arguments.push_back(kTestFiles + "CT_small.dcm");
        const auto started = std::chrono::steady_clock::now();
        const ToolRun run = Run(arguments);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("the overlay is hidden: its notes do not fit 512x512"),
                  std::string::npos)
            << run.err;
        EXPECT_LT(took, std::chrono::seconds(30)) << mode;
    }
}

// The image a file declares is weighed before any pixel is read: the batch stays small with
// files that declare gigabytes, and an honest image over --max-image-mb is refused by name.
TEST_F(HostileFiles, MemoryStaysWithinTheImageLimit) {
    const std::string declared =
        Write("declared.dcm", vuveza::test::DeclaredImage(46341, 46341, 10240));
    const std::string deflated = Write("deflated.dcm", vuveza::test::DeflatedLyingLength());
    // 2048 x 2048 x 16 bits, all present: 8 MB stored, about 29 MB to render into 512 x 512.
    const std::string honest =
        Write("honest.dcm", vuveza::test::DeclaredImage(2048, 2048, 2048 * 2048 * 2));
    for (const char* mode : {"--notes", "-d"}) {
        std::vector<std::string> arguments{mode};
        if (std::string(mode) == "-d")
            arguments.push_back(Scratch("out"));
        arguments.insert(arguments.end(), {"--size", "512x512", "-j", "2", "--max-image-mb", "64",
                                           declared, deflated, honest});
        const ToolRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(declared + ": declares"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(deflated + ": " + kDeflatedReadErrors), std::string::npos)
            << run.err;
        // Without the checks the declared image alone took more than 6 GB.
        EXPECT_LT(run.peakKilobytes, 64 * 1024 + 100 * 1024) << mode;
    }
    const ToolRun tight =
        Run({"--size", "512x512", "--max-image-mb", "16", "-o", Scratch("tight.png"), honest});
    EXPECT_EQ(tight.exitCode, 1);
    EXPECT_NE(tight.err.find(honest + ": needs about 29 MB to render its 2048 x 2048 x 1 x 16 "
                                      "bits frame, more than --max-image-mb 16 allows"),
              std::string::npos)
        << tight.err;
    EXPECT_FALSE(fs::exists(Scratch("tight.png")));
}

} // namespace
