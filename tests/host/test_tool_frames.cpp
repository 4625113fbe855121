// vuveza-overlay end to end on enhanced multi-frame files (made or unpacked by frame_values.py):
// the notes and the window are the shown frame's functional groups' values, and broken groups
// fall back to the top-level ones.
#include "OverlayTool.h"
#include "PngImage.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadPng;
using vuveza::test::RgbImage;
using vuveza::test::ToolRun;

// Enhanced multi-frame files, made or unpacked by frame_values.py, and what pydicom reads in them.
class EnhancedFrames : public OverlayTool {
protected:
    void SetUp() override {
        OverlayTool::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const bool present = Python({"-c", "import pydicom"}).exitCode == 0 &&
                             fs::exists("/usr/lib/python3/dist-packages/nibabel/nicom/tests/data/"
                                        "philips_mprage.dcm.gz");
#if defined(_WIN32)
        if (!present)
            GTEST_SKIP() << "under wine there is no Unix Python to make the files";
#else
        VUVEZA_REQUIRE_INSTALLED(present, "python3-pydicom and python3-nibabel's enhanced MR");
#endif
    }
    ToolRun Python(std::vector<std::string> arguments) const {
        return vuveza::test::RunTool("/usr/bin/python3", arguments, scratch_);
    }
    std::string Made(const std::string& what, const std::string& variant = "good") const {
        const std::string path = Scratch(what + "-" + variant + ".dcm");
        const ToolRun run =
            Python({VUVEZA_FRAME_VALUES, what, PydicomTestFile("CT_small.dcm"), path, variant});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return path;
    }
    Json Expected(const std::string& file, int frame) const {
        const ToolRun run = Python({VUVEZA_FRAME_VALUES, "expect", file, std::to_string(frame)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return Json::parse(run.out);
    }
    // One note a value, so that each can be read back by its descriptor.
    std::string Ini() const {
        return Write("frames.ini", R"([TR]
Modality="MR"
Tag=0x00180080
Descriptor="TR: "
Location="BRC"
[TE]
Modality="MR"
NumberOfTags=2
Tag0=0x00180081
Tag1=0x00189082
Descriptor="TE: "
Location="BRC"
[FA]
Modality="MR"
Tag=0x00181314
Descriptor="FA: "
Location="BRC"
[ST]
Tag=0x00180050
Descriptor="ST: "
Location="BRC"
[kV]
Modality="CT"
Tag=0x00180060
Descriptor="kV: "
Location="BRC"
)");
    }
    // The bottom-right notes by descriptor ("TR" -> its text after "TR: ").
    static std::map<std::string, std::string> Shown(const Json& notes) {
        std::map<std::string, std::string> shown;
        for (const std::string line : notes["corners"]["BRC"])
            if (const auto colon = line.find(": "); colon != std::string::npos)
                shown[line.substr(0, colon)] = line.substr(colon + 2);
        shown["WC"] = notes["viewer"]["WC"];
        shown["WW"] = notes["viewer"]["WW"];
        return shown;
    }
};

TEST_F(EnhancedFrames, NotesAndWindowAreTheShownFramesFunctionalGroupValues) {
    const std::string mr = Scratch("philips.dcm");
    ASSERT_EQ(Python({VUVEZA_FRAME_VALUES, "mr", mr}).exitCode, 0);
    const std::string ct = Made("ct");
    using Notes = std::vector<std::pair<std::string, std::string>>; // descriptor, pydicom keyword
    const Notes mrNotes{{"TR", "RepetitionTime"}, {"TE", "EffectiveEchoTime"},
                        {"FA", "FlipAngle"},      {"ST", "SliceThickness"},
                        {"WC", "WindowCenter"},   {"WW", "WindowWidth"}};
    const struct {
        std::string file;
        int frame;
        Notes notes;
    } cases[] = {
        {mr, 1, mrNotes},
        {mr, 100, mrNotes},
        // The kV is the file's own top-level value, which wins over the shared group's.
        {ct,
         1,
         {{"ST", "SliceThickness"}, {"kV", "KVP"}, {"WC", "WindowCenter"}, {"WW", "WindowWidth"}}},
        {ct,
         2,
         {{"ST", "SliceThickness"}, {"kV", "KVP"}, {"WC", "WindowCenter"}, {"WW", "WindowWidth"}}},
    };
    const std::string ini = Ini();
    Json windows = Json::array();
    for (const auto& c : cases) {
        const std::string what = c.file + " frame " + std::to_string(c.frame);
        const ToolRun run =
            Run({"--notes", "--ini", ini, "--frame", std::to_string(c.frame), c.file});
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.err;
        const Json notes = Json::parse(run.out);
        EXPECT_EQ(notes["frame"], c.frame) << what;
        EXPECT_FALSE(notes.contains("frameFallback")) << what;
        const Json expected = Expected(c.file, c.frame);
        const auto shown = Shown(notes);
        for (const auto& [descriptor, keyword] : c.notes) {
            ASSERT_TRUE(expected.contains(keyword)) << what << " " << keyword;
            ASSERT_TRUE(shown.count(descriptor)) << what << " " << descriptor;
            const std::string text = shown.at(descriptor);
            EXPECT_FALSE(text.empty()) << what << " " << descriptor;
            EXPECT_NEAR(std::atof(text.c_str()), expected[keyword].get<double>(), 5e-3)
                << what << " " << descriptor << ": " << text;
        }
        windows.push_back(notes["viewer"]["WC"]);
    }
    // The frames chosen have windows of their own.
    EXPECT_NE(windows[0], windows[1]);
    EXPECT_NE(windows[2], windows[3]);

    // The picture is the frame's too, drawn with its window.
    ASSERT_EQ(Run({"-o", Scratch("1.png"), ct}).exitCode, 0);
    ASSERT_EQ(Run({"-o", Scratch("2.png"), "--frame", "2", ct}).exitCode, 0);
    EXPECT_NE(ReadPng(Scratch("1.png")).rgb, ReadPng(Scratch("2.png")).rgb);

    // A rescale only the frames' own groups give is the picture's too: with the frame's
    // intercept 1024 lower, the same picture needs a window 1024 lower (without the frame's
    // rescale it would be 1024 levels off, all but white or black). At 96 x 96 the
    // overlay (whose WC note differs) hides, so the pictures are the images alone.
    const std::string rescaled = Made("ct", "frame-rescale");
    const struct { const char *frame, *center; } shifted[] = {{"1", "40"}, {"2", "-984"}};
    for (const auto& c : shifted) {
        ASSERT_EQ(Run({"--size", "96x96", "--wc", "40", "--ww", "400", "--frame", c.frame, "-o",
                       Scratch("good.png"), ct})
                      .exitCode,
                  0);
        ASSERT_EQ(Run({"--size", "96x96", "--wc", c.center, "--ww", "400", "--frame", c.frame, "-o",
                       Scratch("rescaled.png"), rescaled})
                      .exitCode,
                  0);
        const RgbImage good = ReadPng(Scratch("good.png")), same = ReadPng(Scratch("rescaled.png"));
        ASSERT_FALSE(good.rgb.empty());
        ASSERT_EQ(good.rgb.size(), same.rgb.size());
        int far = 0; // DCMTK's windowing rounds a little differently at another offset
        for (std::size_t i = 0; i < good.rgb.size(); ++i)
            far += std::abs(good.rgb[i] - same.rgb[i]) > 1;
        EXPECT_EQ(far, 0) << "frame " << c.frame;
    }

    const ToolRun beyond = Run({"--notes", "--frame", "177", mr});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.err.find("philips.dcm: has 176 frame(s), no frame 177"), std::string::npos)
        << beyond.err;
}

// An enhanced MR keeps its echo time as Effective Echo Time in the frame's MR Echo group; the
// shipped configuration shows it where a classic MR shows Echo Time.
TEST_F(EnhancedFrames, TheShippedConfigurationShowsTheFramesTechnique) {
    const std::string mr = Scratch("philips.dcm");
    ASSERT_EQ(Python({VUVEZA_FRAME_VALUES, "mr", mr}).exitCode, 0);
    const ToolRun run = Run({"--notes", "--ini", VUVEZA_DEFAULT_INI, mr});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json brc = Json::parse(run.out)["corners"]["BRC"];
    EXPECT_NE(std::find(brc.begin(), brc.end(), "TR: 7.6 ms  TE: 3.5 ms"), brc.end()) << brc;
}

TEST_F(EnhancedFrames, BrokenFunctionalGroupsFallBackToTheTopLevelValues) {
    const struct {
        std::string variant;
        int frame;
        const char* says; // empty: the groups are used
    } cases[] = {
        {"missing-frame-item", 2,
         "the Per-frame Functional Groups (5200,9230) have 1 item, none for frame 2"},
        {"missing-frame-item", 1, ""},
        {"empty-shared", 1, "the Shared Functional Groups (5200,9229) item is empty"},
    };
    const std::string ini = Ini();
    for (const auto& c : cases) {
        const std::string what = c.variant + " frame " + std::to_string(c.frame);
        const ToolRun run = Run(
            {"--notes", "--ini", ini, "--frame", std::to_string(c.frame), Made("ct", c.variant)});
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.err;
        const Json notes = Json::parse(run.out);
        const auto shown = Shown(notes);
        EXPECT_EQ(shown.at("kV"), "120") << what; // top level, either way
        if (std::string(c.says).empty()) {
            EXPECT_FALSE(notes.contains("frameFallback")) << what;
            EXPECT_EQ(shown.at("ST"), "5.0") << what;
            EXPECT_EQ(shown.at("WC"), "40.00") << what;
            continue;
        }
        EXPECT_NE(notes.value("frameFallback", "").find(c.says), std::string::npos) << what << "\n"
                                                                                    << run.out;
        EXPECT_EQ(shown.at("ST"), "") << what; // no top-level slice thickness
        EXPECT_NE(shown.at("WC"), "40.00") << what;
    }
}

} // namespace
