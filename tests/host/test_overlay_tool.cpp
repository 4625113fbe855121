// vuveza-overlay end to end, run as a user runs it, on real files from the pydicom package: the
// notes it reports, the PNGs it writes (size, where the overlay lies, glyphs, shadows), batches
// with bad files among good ones, and every kind of broken input.
#include "FileSizeLimit.h"
#include "JpegImage.h"
#include "PngImage.h"
#include "RunTool.h"
#include "TargetLocale.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvrobow.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Lines;
using vuveza::test::PydicomCharsetFile;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadJpeg;
using vuveza::test::ReadPng;
using vuveza::test::RgbImage;
using vuveza::test::ToolRun;
using Json = nlohmann::json;

std::vector<Json> JsonLines(const std::string& text) {
    std::vector<Json> objects;
    for (const auto& line : Lines(text))
        objects.push_back(Json::parse(line));
    return objects;
}

class OverlayTool : public testing::Test {
protected:
    void SetUp() override {
        VUVEZA_REQUIRE_INSTALLED(fs::exists(PydicomTestFile("CT_small.dcm")),
                                 "python3-pydicom's test files");
        folder_.emplace("overlay");
        scratch_ = folder_->Path().string();
    }
    void TearDown() override {
        if (!folder_)
            return;
        const std::error_code error = folder_->Remove();
        EXPECT_FALSE(error) << scratch_ << ": " << error.message();
    }

    // CT_small claiming 60000 x 60000 pixels: a view that size would take 10 GB.
    std::string Huge() const {
        DcmFileFormat file;
        EXPECT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
        file.getDataset()->putAndInsertUint16(DCM_Rows, 60000);
        file.getDataset()->putAndInsertUint16(DCM_Columns, 60000);
        EXPECT_TRUE(file.saveFile(Scratch("huge.dcm").c_str(), EXS_LittleEndianExplicit).good());
        return Scratch("huge.dcm");
    }

    // The tests run in the C locale unless they name another, so dates and numbers have one
    // expected form. input: a file for the tool's standard input.
    ToolRun Run(std::vector<std::string> arguments, const std::string& input = {}) const {
        return RunIn("C", arguments, input);
    }
    ToolRun RunIn(const std::string& locale, std::vector<std::string> arguments,
                  const std::string& input = {}) const {
        vuveza::test::SetToolEnvironment("LC_ALL", locale.c_str());
        return vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch_, input);
    }
    std::string Scratch(const std::string& name) const {
        return (fs::path(scratch_) / name).string();
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Scratch(name), std::ios::binary) << bytes;
        return Scratch(name);
    }
    // The default configuration with another text colour, so that overlay pixels can be told
    // from the grey picture under them.
    std::string ColouredIni(const char* colour, const std::string& name = "coloured.ini") const {
        std::string ini = vuveza::test::Slurp(VUVEZA_DEFAULT_INI);
        ini = std::regex_replace(ini, std::regex("FontColor=[^\r\n]*"),
                                 std::string("FontColor=") + colour);
        return Write(name, ini);
    }

    std::optional<vuveza::test::ScratchDirectory> folder_;
    std::string scratch_; // its path
};

// ---------------------------------------------------------------------------- broken input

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
        {Huge(), "is 60000x60000, more than a view may be"},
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
        EXPECT_NE(lines.back().find("8 files, 0 ok, 8 failed"), std::string::npos) << lines.back();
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

// ---------------------------------------------------------------------------- notes

// A date note of the C locale as this target shows it (Windows has no C locale).
std::string DateInC(const std::string& iso) {
    std::string why;
    return vuveza::test::DateNoteOnThisTarget("C", iso, &why).value_or(iso);
}

TEST_F(OverlayTool, NotesOfCtAndMrAreTheConfiguredOnes) {
    const ToolRun run =
        Run({"--notes", PydicomTestFile("CT_small.dcm"), PydicomTestFile("MR_small.dcm")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u);
    const Json& ct = objects[0];
    EXPECT_EQ(ct["file"], PydicomTestFile("CT_small.dcm"));
    EXPECT_EQ(ct["status"], "ok");
    EXPECT_EQ(ct["visible"], true); // in a 512 x 512 view, the 128 x 128 image enlarged
    EXPECT_FALSE(ct.contains("hidden"));
    EXPECT_EQ(ct["fontHeight"], 18);
    // From the file: the birth date is empty, so the sex that shares its line begins it; the
    // series description and the accession number are empty and take no line.
    EXPECT_EQ(ct["corners"]["TLC"],
              Json({"CompressedSamples CT1", "ID: 1CT1", "Sex: O", "Age: 000Y"}));
    EXPECT_EQ(ct["corners"]["TRC"],
              Json({"JFK IMAGING CENTER", "e+1", DateInC("2004-01-19 07:27:30")}));
    EXPECT_EQ(ct["corners"]["BLC"], Json({"Se: 1  Im: 1"}));
    EXPECT_EQ(ct["corners"]["BRC"],
              Json({"CT", "120 kV  170 mAs", "Contrast: ISOVUE300/100 IV",
                    "Kernel: STANDARD  Tilt: 0.0\u00b0", "ST: 5.0 mm  SL: -77.2 mm"}));
    EXPECT_EQ(ct["viewer"]["Zoom"], "400%");
    EXPECT_EQ(ct["viewer"]["PS"], "");
    EXPECT_EQ(ct["viewer"]["VOI"], "");
    // No window in the file: the full range of its values.
    const std::regex twoDecimals("-?[0-9]+\\.[0-9]{2}");
    EXPECT_TRUE(std::regex_match(ct["viewer"]["WC"].get<std::string>(), twoDecimals));
    EXPECT_TRUE(std::regex_match(ct["viewer"]["WW"].get<std::string>(), twoDecimals));

    const Json& mr = objects[1];
    EXPECT_EQ(mr["status"], "ok");
    EXPECT_EQ(mr["visible"], true); // 64 x 64 shown at 512 x 512
    EXPECT_EQ(mr["corners"]["TLC"], Json({"CompressedSamples MR1", "ID: 4MR1", "Sex: F"}));
    EXPECT_EQ(mr["corners"]["TRC"], Json({"TOSHIBA", DateInC("2004-08-26 18:50:59")}));
    EXPECT_EQ(mr["corners"]["BRC"], Json({"MR", "SE", "TR: 4000.0 ms  TE: 240.0 ms", "FA: 90\u00b0",
                                          "ST: 0.8 mm  SL: 0.0 mm"}));
    EXPECT_EQ(
        mr["viewer"],
        Json({{"Zoom", "800%"}, {"PS", ""}, {"VOI", ""}, {"WC", "600.00"}, {"WW", "1600.00"}}));
}

TEST_F(OverlayTool, ViewerOptionsReachTheViewerNotes) {
    const ToolRun run =
        Run({"--notes", "--size", "640x480", "--ps", "Lung PS", "--voi", "LUNG", "--wc", "-600",
             "--ww", "1500.5", PydicomTestFile("MR_small.dcm"), "--zoom", "2.5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json notes = Json::parse(run.out);
    EXPECT_EQ(notes["viewer"], Json({{"Zoom", "250%"},
                                     {"PS", "Lung PS"},
                                     {"VOI", "LUNG"},
                                     {"WC", "-600.00"},
                                     {"WW", "1500.50"}}));
    EXPECT_EQ(notes["visible"], true); // 640 x 480 has room
    // Without --zoom the zoom is the fit of 64 x 64 into 640 x 480.
    const ToolRun fitted = Run({"--notes", "--size", "640x480", PydicomTestFile("MR_small.dcm")});
    EXPECT_EQ(Json::parse(fitted.out)["viewer"]["Zoom"], "750%");
}

// Converters write standard elements as UN; each is read with its dictionary VR, so a copy of
// a file with its dates, name and window stored as UN gives the notes of the original.
TEST_F(OverlayTool, ElementsStoredAsUnShowAsTheirDictionaryVr) {
    const DcmTagKey stored[] = {DCM_PatientName, DCM_StudyDate, DCM_StudyTime, DCM_WindowCenter,
                                DCM_WindowWidth};
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_PatientName, "Stored^As Unknown");
    data->putAndInsertString(DCM_StudyDate, "20040721");
    data->putAndInsertString(DCM_StudyTime, "100851.980000");
    data->putAndInsertString(DCM_WindowCenter, "40");
    data->putAndInsertString(DCM_WindowWidth, "400");
    ASSERT_TRUE(file.saveFile(Scratch("typed.dcm").c_str(), EXS_LittleEndianExplicit).good());
    for (const DcmTagKey& tag : stored) {
        OFString text;
        ASSERT_TRUE(data->findAndGetOFStringArray(tag, text).good());
        std::string bytes = text.c_str();
        if (bytes.size() % 2)
            bytes.push_back(' ');
        auto* unknown = new DcmOtherByteOtherWord(DcmTag(tag, EVR_UN));
        unknown->putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), bytes.size());
        ASSERT_TRUE(data->insert(unknown, true).good());
    }
    ASSERT_TRUE(file.saveFile(Scratch("un.dcm").c_str(), EXS_LittleEndianExplicit).good());
    ASSERT_NE(vuveza::test::Slurp(Scratch("un.dcm"))
                  .find("UN\0\0\x08\0\0\0"
                        "20040721"),
              std::string::npos); // the date is really stored as UN

    const ToolRun run =
        Run({"--notes", "--size", "512x512", Scratch("typed.dcm"), Scratch("un.dcm")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]["corners"]["TRC"][2], DateInC("2004-07-21 10:08:51"));
    EXPECT_EQ(objects[1]["corners"]["TLC"][0], "Stored As Unknown");
    EXPECT_EQ(objects[1]["viewer"]["WC"], "40.00");
    EXPECT_EQ(objects[1]["viewer"]["WW"], "400.00");
    objects[0].erase("file");
    objects[1].erase("file");
    EXPECT_EQ(objects[0], objects[1]);
}

// A file that fails DCMTK's strict read is read again recovering from parse errors, as
// `dcmdump +Ep` does: what could be read is used, and the line and the JSON say so.
TEST_F(OverlayTool, DamagedFilesAreReadWithErrorsAndUsed) {
    const std::string ct = vuveza::test::Slurp(PydicomTestFile("CT_small.dcm"));
    const std::string files[] = {PydicomTestFile("MR_truncated.dcm"),
                                 PydicomTestFile("rtplan_truncated.dcm"),
                                 Write("cut.dcm", ct.substr(0, ct.size() / 3))};
    const ToolRun run = Run({"--notes", "--size", "512x512", files[0], files[1], files[2]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 4u) << run.err;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].starts_with("vuveza-overlay: " + files[i] + ": read with errors ("))
            << lines[i];
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 3u);
    for (const auto& object : objects) {
        EXPECT_EQ(object["status"], "ok");
        EXPECT_TRUE(object.contains("readWithErrors")) << object.dump();
    }
    // What came before the cut is there.
    EXPECT_EQ(objects[0]["corners"]["TLC"][1], "ID: 4MR1");
    EXPECT_EQ(objects[2]["corners"]["TRC"][0], "JFK IMAGING CENTER");
    // The cut CT still has its picture: the pixels that were read, the rest black.
    const ToolRun picture = Run({"--size", "256x256", "-o", Scratch("cut.png"), files[2]});
    ASSERT_EQ(picture.exitCode, 0) << picture.err;
    EXPECT_EQ(ReadPng(Scratch("cut.png")).width, 256);
}

TEST_F(OverlayTool, NamesAreDecodedBySpecificCharacterSet) {
    const struct {
        const char* file;
        std::vector<std::string> parts; // of the patient's name, the top note
    } cases[] = {
        {"chrArab.dcm", {"\u0642\u0628\u0627\u0646\u064A", "\u0644\u0646\u0632\u0627\u0631"}},
        {"chrH31.dcm", {"Yamada Tarou", "\u5C71\u7530 \u592A\u90CE", "\u3084\u307E\u3060"}},
        {"chrX1.dcm", {"Wang XiaoDong", "\u738B \u5C0F\u6771"}},
        {"chrI2.dcm", {"Hong Gildong", "\u6D2A \u5409\u6D1E", "\uD64D \uAE38\uB3D9"}},
        {"chrRuss.dcm", {"\u041B\u044E\u043A"}},
        {"chrGerm.dcm", {"\u00C4neas R\u00FCdiger"}},
    };
    std::vector<std::string> arguments{"--notes"};
    for (const auto& c : cases)
        arguments.push_back(PydicomCharsetFile(c.file));
    const ToolRun run = Run(arguments); // no pixel data is needed for notes
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), std::size(cases));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string name = objects[i]["corners"]["TLC"][0];
        for (const auto& part : cases[i].parts)
            EXPECT_NE(name.find(part), std::string::npos) << cases[i].file << ": " << name;
    }
}

TEST_F(OverlayTool, NotesOfAParallelBatchKeepTheInputOrder) {
    const std::string pool[] = {PydicomTestFile("CT_small.dcm"), PydicomTestFile("MR_small.dcm"),
                                PydicomCharsetFile("chrX1.dcm"), PydicomTestFile("rtplan.dcm"),
                                Scratch("missing.dcm")};
    std::vector<std::string> arguments{"--notes", "-j", "6"};
    for (int i = 0; i < 40; ++i)
        arguments.push_back(pool[(i * 7) % std::size(pool)]);
    const ToolRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, 1);
    const auto objects = JsonLines(run.out);
    ASSERT_EQ(objects.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(objects[i]["file"], arguments[3 + i]);
    EXPECT_EQ(Lines(run.err).size(), 8u + 1); // the missing file, every fifth, and the summary
}

// The notes of CT_small, MR_small and every charset file equal the Linux tool's, kept in
// data/notes-<locale>.jsonl (data/update-notes.sh writes them with the Linux tool), in the C
// locale and for a German user. The font height and so the visibility depend on the fonts and
// are left out. Notes that hold a date follow the target's own formats and are a row of their
// own.
struct LocaleRow {
    const char* locale;
    const char* notes;
};

class RealFileNotes : public OverlayTool, public testing::WithParamInterface<LocaleRow> {
protected:
    struct Expected {
        std::vector<std::string> files;
        std::vector<Json> notes;
    };
    static Expected Load(const LocaleRow& row) {
        Expected expected;
        std::istringstream lines(
            vuveza::test::Slurp(std::string(VUVEZA_HOST_TEST_DATA) + "/" + row.notes));
        for (std::string line; std::getline(lines, line);) {
            Json notes = Json::parse(line);
            const std::string name = notes["file"];
            expected.files.push_back(name.starts_with("chr") ? PydicomCharsetFile(name)
                                                             : PydicomTestFile(name));
            expected.notes.push_back(std::move(notes));
        }
        return expected;
    }
    static bool HoldsDate(const std::string& text) {
        static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}");
        return std::regex_search(text, date);
    }
    // Calls check(file, "TLC 2", expected text, actual text) for every note of every file.
    template <typename Check> void ForEachNote(const Check& check) {
        if (std::string why; !vuveza::test::ToolRunsInLocale(GetParam().locale, &why))
            GTEST_SKIP() << why;
        const Expected expected = Load(GetParam());
        std::vector<std::string> arguments{"--notes"};
        arguments.insert(arguments.end(), expected.files.begin(), expected.files.end());
        const ToolRun run = RunIn(GetParam().locale, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto objects = JsonLines(run.out);
        ASSERT_EQ(objects.size(), expected.files.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Json& want = expected.notes[i];
            ASSERT_EQ(objects[i]["status"], "ok") << expected.files[i];
            EXPECT_EQ(objects[i]["viewer"], want["viewer"]) << expected.files[i];
            for (const char* corner : {"TLC", "TRC", "BLC", "BRC"}) {
                const Json& got = objects[i]["corners"][corner];
                ASSERT_EQ(got.size(), want["corners"][corner].size())
                    << expected.files[i] << " " << corner;
                for (std::size_t k = 0; k < got.size(); ++k)
                    check(want["file"].get<std::string>(),
                          std::string(corner) + " " + std::to_string(k),
                          want["corners"][corner][k].get<std::string>(), got[k].get<std::string>());
            }
        }
    }
};

TEST_P(RealFileNotes, TextsAreTheLinuxTools) {
    int compared = 0;
    ForEachNote([&](const std::string& file, const std::string& where, const std::string& want,
                    const std::string& got) {
        if (HoldsDate(want))
            return;
        ++compared;
        EXPECT_EQ(got, want) << file << " " << where;
    });
    if (!IsSkipped()) {
        EXPECT_GT(compared, 100);
    }
}

TEST_P(RealFileNotes, DatesFollowTheUsersFormats) {
    std::string skipped;
    int compared = 0;
    ForEachNote([&](const std::string& file, const std::string& where, const std::string& want,
                    const std::string& got) {
        if (!HoldsDate(want))
            return;
        std::string why;
        const auto expected = vuveza::test::DateNoteOnThisTarget(GetParam().locale, want, &why);
        if (!expected) {
            skipped = why;
            return;
        }
        ++compared;
        EXPECT_EQ(got, *expected) << file << " " << where;
    });
    if (IsSkipped())
        return;
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
    EXPECT_GE(compared, 8); // the study dates of CT and MR, and two dates of three charset files
}

INSTANTIATE_TEST_SUITE_P(CAndGerman, RealFileNotes,
                         testing::Values(LocaleRow{"C", "notes-C.jsonl"},
                                         LocaleRow{"de_DE.UTF-8", "notes-de.jsonl"}),
                         [](const auto& row) {
                             return std::string(row.param.locale) == "C" ? "C" : "German";
                         });

// ---------------------------------------------------------------------------- pictures

// Where the overlay's pixels lie: one box per corner stack, and how many fall in the middle.
struct Layout {
    struct Box {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
        bool Empty() const { return right < 0; }
    } quadrant[4]; // TLC, TRC, BLC, BRC
    int inMiddle = 0, total = 0;
};

// Top and bottom stacks are told apart at half height; left and right ones, in each half, at
// the widest run of columns without overlay between them (a long line may pass the middle).
template <typename IsOverlay> Layout FindOverlay(const RgbImage& image, IsOverlay isOverlay) {
    Layout layout;
    std::vector<bool> mask(std::size_t(image.width) * image.height);
    std::vector<int> split(2, image.width / 2);
    for (int half = 0; half < 2; ++half) {
        std::vector<bool> used(image.width);
        for (int y = half * image.height / 2; y < (half + 1) * image.height / 2; ++y)
            for (int x = 0; x < image.width; ++x)
                if (isOverlay(image.At(x, y)))
                    used[x] = mask[std::size_t(y) * image.width + x] = true;
        const auto first = std::find(used.begin(), used.end(), true) - used.begin();
        const auto last = used.rend() - std::find(used.rbegin(), used.rend(), true) - 1;
        int bestStart = -1, bestLength = 0;
        for (int x = static_cast<int>(first), run = 0; x <= last; ++x) {
            run = used[x] ? 0 : run + 1;
            if (run > bestLength)
                bestLength = run, bestStart = x - run + 1;
        }
        if (bestLength > 0)
            split[half] = bestStart + bestLength / 2;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (!mask[std::size_t(y) * image.width + x])
                continue;
            ++layout.total;
            const int bottom = 2 * y >= image.height;
            auto& box = layout.quadrant[(x >= split[bottom]) + 2 * bottom];
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            if (3 * x >= image.width && 3 * x < 2 * image.width && 3 * y >= image.height &&
                3 * y < 2 * image.height)
                ++layout.inMiddle;
        }
    return layout;
}

bool IsGreen(const std::uint8_t* p) {
    return p[1] > std::max(p[0], p[2]) + 40;
}
bool IsDark(const std::uint8_t* p) {
    return p[0] < 80 && p[1] < 80 && p[2] < 80;
}

// Every non-empty box hugs its side of the picture, the four keep the configured gaps (the
// default 10% of the height between a top and a bottom stack, 10% of the width between a left
// and a right one, of the view less the default 4-pixel margin), and nothing lies in the middle
// third of the picture.
void ExpectOnlyInCorners(const Layout& layout, int width, int height, const std::string& what) {
    constexpr int kMargin = 4;
    const int margin = std::max(12, width / 24);
    EXPECT_EQ(layout.inMiddle, 0) << what;
    const auto& q = layout.quadrant; // TLC, TRC, BLC, BRC
    for (int corner = 0; corner < 4; ++corner) {
        if (q[corner].Empty())
            continue;
        if (corner % 2 == 1)
            EXPECT_GE(q[corner].right, width - margin) << what << " corner " << corner;
        else
            EXPECT_LT(q[corner].left, margin) << what << " corner " << corner;
    }
    const auto apart = [&](int first, int second, bool vertical) {
        if (q[first].Empty() || q[second].Empty())
            return;
        if (vertical)
            EXPECT_GE(q[second].top - q[first].bottom, (height - 2 * kMargin) / 10)
                << what << " " << first << "/" << second;
        else
            EXPECT_GE(q[second].left - q[first].right, (width - 2 * kMargin) / 10)
                << what << " " << first << "/" << second;
    };
    apart(0, 2, true);
    apart(1, 3, true);
    apart(0, 1, false);
    apart(2, 3, false);
}

TEST_F(OverlayTool, PicturesHaveTheirSizeAndTheOverlayOnlyInTheCorners) {
    // Each picture is drawn twice, with green and with magenta text: the pixels that differ are
    // the text's, whatever colours the picture itself has.
    const std::string green = ColouredIni("0x00FF00", "green.ini");
    const std::string magenta = ColouredIni("0xFF00FF", "magenta.ini");
    const struct {
        std::string file;
        std::vector<std::string> size; // extra arguments
        int width, height;
        bool visible;
    } cases[] = {
        // Without --size a small image is enlarged until its shorter side is 512.
        {PydicomTestFile("CT_small.dcm"), {}, 512, 512, true},
        {PydicomTestFile("MR_small.dcm"), {}, 512, 512, true},
        {PydicomTestFile("ExplVR_BigEnd.dcm"), {}, 683, 512, true},
        {PydicomTestFile("JPEG-lossy.dcm"), {}, 512, 2048, true},
        {PydicomTestFile("CT_small.dcm"),
         {"--size", "128x128"},
         128,
         128,
         false}, // the overlay hides
        {PydicomTestFile("MR_small.dcm"), {"--size", "700x300"}, 700, 300, true},
        {PydicomTestFile("JPEG-lossy.dcm"), {"--size", "400x400"}, 400, 400, true},
        {PydicomTestFile("SC_rgb_rle.dcm"), {"--size", "300x500"}, 300, 500, true},
    };
    for (const auto& c : cases) {
        const std::string what = c.file + " " + testing::PrintToString(c.size);
        RgbImage images[2];
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> arguments{"--ini", i ? magenta : green, "-o",
                                               Scratch("out.png"), c.file};
            arguments.insert(arguments.end(), c.size.begin(), c.size.end());
            const ToolRun run = Run(arguments);
            ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.err;
            images[i] = ReadPng(Scratch("out.png"));
            ASSERT_EQ(images[i].width, c.width) << what;
            ASSERT_EQ(images[i].height, c.height) << what;
        }
        const Layout layout = FindOverlay(images[0], [&](const std::uint8_t* p) {
            const std::uint8_t* q = images[1].At(0, 0) + (p - images[0].At(0, 0));
            return p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        });
        if (!c.visible) {
            EXPECT_EQ(layout.total, 0) << what;
            continue;
        }
        EXPECT_FALSE(layout.quadrant[0].Empty()) << what; // the patient
        EXPECT_FALSE(layout.quadrant[2].Empty()) << what; // the viewer notes at least
        ExpectOnlyInCorners(layout, c.width, c.height, what);
    }
}

TEST_F(OverlayTool, TheTextKeepsTheMarginFromTheViewsEdges) {
    const std::string green = ColouredIni("0x00FF00", "green.ini");
    const std::string magenta = ColouredIni("0xFF00FF", "magenta.ini");
    for (const int margin : {0, 4, 30}) {
        RgbImage images[2];
        for (int i = 0; i < 2; ++i) {
            std::vector<std::string> arguments{"--ini", i ? magenta : green, "-o",
                                               Scratch("out.png"), PydicomTestFile("CT_small.dcm")};
            if (margin != 4)
                arguments.insert(arguments.end(), {"--margin", std::to_string(margin)});
            const ToolRun run = Run(arguments);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            images[i] = ReadPng(Scratch("out.png"));
            ASSERT_EQ(images[i].width, 512);
        }
        int left = 512, top = 512, right = -1, bottom = -1;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (!std::equal(images[0].At(x, y), images[0].At(x, y) + 3, images[1].At(x, y))) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << margin;
        // An anti-aliased glyph may reach one pixel left of where its text starts.
        EXPECT_GE(std::min(left, top), margin - 1) << margin;
        EXPECT_LT(std::max(right, bottom), 512 - margin) << margin;
        // The text reaches the rectangle's edges (up to its glyphs' side bearings).
        EXPECT_LE(std::min(left, top), margin + 4) << margin;
    }
}

TEST_F(OverlayTool, AHiddenOverlayNamesTheSmallestViewThatShowsIt) {
    const std::string big = ColouredIni("0xFFFFFF", "big.ini");
    {
        std::string ini = vuveza::test::Slurp(big);
        ini = std::regex_replace(ini, std::regex("MinFontHeight=[^\r\n]*"), "MinFontHeight=5000");
        ini = std::regex_replace(ini, std::regex("MaxFontHeight=[^\r\n]*"), "MaxFontHeight=6000");
        Write("big.ini", ini);
    }
    const struct {
        std::string file, size;
        bool found; // some view up to the largest one shows the overlay
        std::string ini = VUVEZA_DEFAULT_INI;
    } cases[] = {
        {PydicomTestFile("CT_small.dcm"), "128x128", true},
        {PydicomTestFile("CT_small.dcm"), "400x60", true},
        {PydicomTestFile("MR_small.dcm"), "90x300", true},
        {PydicomTestFile("CT_small.dcm"), "512x512", false, big},
    };
    for (const auto& c : cases) {
        const std::string what = c.file + " " + c.size;
        const ToolRun run = Run({"--notes", "--ini", c.ini, "--size", c.size, c.file});
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.err; // a hidden overlay is no failure
        const Json notes = Json::parse(run.out);
        EXPECT_EQ(notes["visible"], false) << what;
        const auto lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 2u) << what << "\n" << run.err; // the line, and the summary
        const std::string prefix = "vuveza-overlay: " + c.file + ": the overlay is hidden: ";
        ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
        EXPECT_EQ(notes["hidden"], lines[0].substr(("vuveza-overlay: " + c.file + ": ").size()))
            << what;
        EXPECT_NE(lines[0].find("do not fit " + c.size + " even at the minimum font height of"),
                  std::string::npos)
            << lines[0];
        std::smatch view;
        if (!c.found) {
            EXPECT_NE(lines[0].find("nor in any view up to 16384 pixels a side"), std::string::npos)
                << lines[0];
            continue;
        }
        ASSERT_TRUE(std::regex_search(lines[0], view, std::regex("--size ([0-9]+)x([0-9]+) shows")))
            << lines[0];
        const int width = std::stoi(view[1]), height = std::stoi(view[2]);
        const int asked = std::stoi(c.size),
                  askedHeight = std::stoi(c.size.substr(c.size.find('x') + 1));
        EXPECT_NEAR(double(width) / height, double(asked) / askedHeight, 0.02) << lines[0];
        // Given back, that view shows the overlay; one pixel narrower does not.
        const ToolRun shown =
            Run({"--notes", "--ini", c.ini, "--size", view[1].str() + "x" + view[2].str(), c.file});
        EXPECT_EQ(Json::parse(shown.out)["visible"], true) << what << " " << view[0];
        EXPECT_EQ(Lines(shown.err).size(), 1u) << shown.err;
        const int narrower = width - 1;
        const int narrowerHeight =
            static_cast<int>(std::lround(double(narrower) * askedHeight / asked));
        const ToolRun hidden =
            Run({"--notes", "--ini", c.ini, "--size",
                 std::to_string(narrower) + "x" + std::to_string(narrowerHeight), c.file});
        EXPECT_EQ(Json::parse(hidden.out)["visible"], false) << what << " " << narrower;
    }
}

TEST_F(OverlayTool, ShadowsShowOnBrightAnatomy) {
    // A window far below every value makes the whole picture white.
    const ToolRun run =
        Run({"--ini", ColouredIni("0x00FF00"), "--wc", "-30000", "--ww", "1", "--size", "512x512",
             "-o", Scratch("white.png"), PydicomTestFile("CT_small.dcm")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const RgbImage image = ReadPng(Scratch("white.png"));
    ASSERT_EQ(image.width, 512);
    EXPECT_EQ(std::vector<std::uint8_t>(image.At(256, 256), image.At(256, 256) + 3),
              (std::vector<std::uint8_t>{255, 255, 255}));
    const Layout text = FindOverlay(image, IsGreen), shadow = FindOverlay(image, IsDark);
    ASSERT_GT(text.total, 0);
    // The shadow outlines the text: its dark pixels are about a quarter of the text's with the
    // Linux rasteriser's soft edges, an eighth with GDI's; none at all without a shadow.
    EXPECT_GT(shadow.total, text.total / 10);
    ExpectOnlyInCorners(shadow, 512, 512, "shadow");
}

// A copy of CT_small whose patient is named in UTF-8.
std::string WithPatientName(const std::string& path, const std::string& name) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
    DcmDataset* data = file.getDataset();
    data->putAndInsertString(DCM_SpecificCharacterSet, "ISO_IR 192");
    data->putAndInsertString(DCM_PatientName, name.c_str());
    EXPECT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
    return path;
}

TEST_F(OverlayTool, CjkAndArabicNamesAreDrawnWithRealGlyphs) {
    // Names of the same length: if the characters fell back to one box glyph (or to "?"), the
    // pictures of a script would match each other and the private-use name, pixel for pixel.
    const struct {
        const char* script;
        std::string names[3]; // two real names and one of private-use characters
    } cases[] = {
        {"CJK", {"\u738B^\u5C0F\u6771", "\u5C71\u7530^\u592A\u90CE", "\uE000^\uE001\uE002"}},
        {"Arabic",
         {"\u0642\u0628\u0627\u0646\u064A^\u0646\u0632\u0627\u0631",
          "\u0633\u0639\u064A\u062F^\u0643\u0631\u064A\u0645",
          "\uE000\uE001\uE002\uE003\uE004^\uE005\uE006\uE007\uE008"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--size", "512x512", "-d", Scratch(c.script)};
        for (int i = 0; i < 3; ++i)
            arguments.push_back(WithPatientName(
                Scratch(std::string(c.script) + std::to_string(i) + ".dcm"), c.names[i]));
        const ToolRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        RgbImage pictures[3];
        for (int i = 0; i < 3; ++i) {
            pictures[i] = ReadPng(
                Scratch(std::string(c.script) + "/" + c.script + std::to_string(i) + ".png"));
            ASSERT_EQ(pictures[i].width, 512) << c.script << i;
        }
        // Compare the top-left quadrant, where the name is.
        const auto quadrant = [](const RgbImage& image) {
            std::vector<std::uint8_t> pixels;
            for (int y = 0; y < image.height / 2; ++y)
                pixels.insert(pixels.end(), image.At(0, y), image.At(image.width / 2, y));
            return pixels;
        };
        EXPECT_NE(quadrant(pictures[0]), quadrant(pictures[1])) << c.script;
        EXPECT_NE(quadrant(pictures[0]), quadrant(pictures[2])) << c.script;
        EXPECT_NE(quadrant(pictures[1]), quadrant(pictures[2])) << c.script;
    }
}

TEST_F(OverlayTool, FramesAndColourComeFromTheFile) {
    const std::string file = PydicomTestFile("SC_rgb_rle_2frame.dcm");
    ASSERT_EQ(Run({"-o", Scratch("1.png"), file}).exitCode, 0);
    ASSERT_EQ(Run({"-o", Scratch("2.png"), "--frame", "2", file}).exitCode, 0);
    const RgbImage first = ReadPng(Scratch("1.png")), second = ReadPng(Scratch("2.png"));
    EXPECT_NE(first.rgb, second.rgb);
    EXPECT_TRUE(
        std::any_of(first.rgb.begin(), first.rgb.end(), [&, i = 0](const std::uint8_t&) mutable {
            const std::uint8_t* p = &first.rgb[(i++ / 3) * 3];
            return p[0] != p[1] || p[1] != p[2];
        })); // colour survives
    const ToolRun beyond = Run({"-o", Scratch("3.png"), "--frame", "3", file});
    EXPECT_EQ(beyond.exitCode, 1);
    EXPECT_NE(beyond.err.find("has 2 frame(s), no frame 3"), std::string::npos) << beyond.err;
    const ToolRun noImage = Run({"-o", Scratch("plan.png"), PydicomTestFile("rtplan.dcm")});
    EXPECT_EQ(noImage.exitCode, 1);
    EXPECT_NE(noImage.err.find("rtplan.dcm: has no pixel data"), std::string::npos) << noImage.err;
}

// DCMTK's JPEG-LS and lossless JPEG decoders (the latter on a colour image) give the very
// pictures of the same images stored uncompressed and as RLE.
TEST_F(OverlayTool, LosslessJpegFilesGiveTheirTwinsPictures) {
    const struct {
        const char *compressed, *twin;
    } twins[] = {
        {"MR_small_jpeg_ls_lossless.dcm", "MR_small.dcm"},
        {"SC_rgb_jpeg_gdcm.dcm", "SC_rgb_rle.dcm"},
    };
    std::vector<std::string> batch{"--size", "240x240", "-j", "1", "-d", Scratch("out")};
    for (const auto& t : twins)
        batch.insert(batch.end(), {PydicomTestFile(t.compressed), PydicomTestFile(t.twin)});
    const ToolRun run = Run(batch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto picture = [&](const char* file) {
        return ReadPng(Scratch("out/" + fs::path(file).stem().string() + ".png"));
    };
    for (const auto& t : twins) {
        const RgbImage compressed = picture(t.compressed), twin = picture(t.twin);
        EXPECT_EQ(compressed.width, 240) << t.compressed;
        EXPECT_TRUE(compressed.rgb == twin.rgb) << t.compressed;
    }
}

// Pixels that are not square keep their shape on screen: the picture (made white by its window)
// is as wide and as high as its pixels' spacing or aspect ratio says.
TEST_F(OverlayTool, PixelAspectShapesThePicture) {
    const struct {
        DcmTagKey tag;
        const char* value;
        std::vector<std::string> size;
        int viewWidth, viewHeight, pictureWidth, pictureHeight;
    } cases[] = {
        {DCM_PixelAspectRatio, "4\\3", {"--size", "512x512"}, 512, 512, 384, 512},
        {DCM_PixelSpacing, "0.5\\0.25", {"--size", "512x512"}, 512, 512, 256, 512},
        {DCM_PixelSpacing, "0.3\\0.3", {"--size", "512x512"}, 512, 512, 512, 512},
        // A 4:3 picture of 128 x 96 shown pixels: the default view takes its shape.
        {DCM_PixelAspectRatio, "3\\4", {}, 683, 512, 683, 512},
    };
    for (const auto& c : cases) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
        file.getDataset()->findAndDeleteElement(DCM_PixelSpacing);
        ASSERT_TRUE(file.getDataset()->putAndInsertString(c.tag, c.value).good());
        ASSERT_TRUE(file.saveFile(Scratch("aspect.dcm").c_str(), EXS_LittleEndianExplicit).good());
        std::vector<std::string> arguments{
            "--wc", "-30000", "--ww", "1", "-o", Scratch("aspect.png"), Scratch("aspect.dcm")};
        arguments.insert(arguments.end(), c.size.begin(), c.size.end());
        const ToolRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << c.value << run.err;
        const RgbImage image = ReadPng(Scratch("aspect.png"));
        ASSERT_EQ(image.width, c.viewWidth) << c.value;
        ASSERT_EQ(image.height, c.viewHeight) << c.value;
        // Through the middle, where no note lies.
        const auto white = [&](int x, int y) { return image.At(x, y)[0] > 200; };
        int across = 0, down = 0;
        for (int x = 0; x < image.width; ++x)
            across += white(x, image.height / 2);
        for (int y = 0; y < image.height; ++y)
            down += white(image.width / 2, y);
        EXPECT_NEAR(across, c.pictureWidth, 2) << c.value;
        EXPECT_NEAR(down, c.pictureHeight, 2) << c.value;
        EXPECT_TRUE(white(image.width / 2 - c.pictureWidth / 2 + 2, image.height / 2)) << c.value;
    }
}

TEST_F(OverlayTool, MonochromeOneIsDrawnInverted) {
    // At 128 x 128 the CT's overlay hides, so the pictures are the images alone.
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
    file.getDataset()->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME1");
    ASSERT_TRUE(file.saveFile(Scratch("mono1.dcm").c_str(), EXS_LittleEndianExplicit).good());
    ASSERT_EQ(Run({"--size", "128x128", "-d", Scratch("out"), PydicomTestFile("CT_small.dcm"),
                   Scratch("mono1.dcm")})
                  .exitCode,
              0);
    const RgbImage two = ReadPng(Scratch("out/CT_small.png")),
                   one = ReadPng(Scratch("out/mono1.png"));
    ASSERT_EQ(two.rgb.size(), one.rgb.size());
    ASSERT_FALSE(two.rgb.empty());
    int far = 0;
    for (std::size_t i = 0; i < two.rgb.size(); ++i)
        far += std::abs(255 - two.rgb[i] - one.rgb[i]) > 1;
    EXPECT_EQ(far, 0);
}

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
    fs::create_directories(full);
    const bool mounted =
        std::system(("mount -t tmpfs -o size=48k vuveza-full " + full + " 2>/dev/null").c_str()) ==
        0;
    struct Unmount {
        std::string folder;
        bool active;
        ~Unmount() {
            if (active)
                std::system(("umount " + folder).c_str());
        }
    } unmount{full, mounted};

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
        EXPECT_EQ(one.width, 600) << name;
        EXPECT_TRUE(one.rgb == inBatch.rgb) << name;
        EXPECT_TRUE(vuveza::test::Slurp(Scratch("alone.png")) ==
                    vuveza::test::Slurp(Scratch("batch/" + name)))
            << name;
    }
}

// ---------------------------------------------------------------------------- archives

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
    EXPECT_NE(unreadable.err.find("nowhere.txt: cannot be read"), std::string::npos);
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

// ---------------------------------------------------------------------------- frames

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
    const struct {
        std::string file;
        int frame;
        std::vector<std::pair<std::string, std::string>> notes; // descriptor, pydicom keyword
    } cases[] = {
        {mr,
         1,
         {{"TR", "RepetitionTime"},
          {"TE", "EffectiveEchoTime"},
          {"FA", "FlipAngle"},
          {"ST", "SliceThickness"},
          {"WC", "WindowCenter"},
          {"WW", "WindowWidth"}}},
        {mr,
         100,
         {{"TR", "RepetitionTime"},
          {"TE", "EffectiveEchoTime"},
          {"FA", "FlipAngle"},
          {"ST", "SliceThickness"},
          {"WC", "WindowCenter"},
          {"WW", "WindowWidth"}}},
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
    // rescale it would be 1024 levels off, all but white or black). At 128 x 128 the
    // overlay (whose WC note differs) hides, so the pictures are the images alone.
    const std::string rescaled = Made("ct", "frame-rescale");
    const struct { const char *frame, *center; } shifted[] = {{"1", "40"}, {"2", "-984"}};
    for (const auto& c : shifted) {
        ASSERT_EQ(Run({"--size", "128x128", "--wc", "40", "--ww", "400", "--frame", c.frame, "-o",
                       Scratch("good.png"), ct})
                      .exitCode,
                  0);
        ASSERT_EQ(Run({"--size", "128x128", "--wc", c.center, "--ww", "400", "--frame", c.frame,
                       "-o", Scratch("rescaled.png"), rescaled})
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

// ---------------------------------------------------------------------------- --lint

TEST_F(OverlayTool, LintTellsWhatEachSectionYieldsAndWhy) {
    const std::string ini = Write("lint.ini", R"([General]
MaxFontHeight=big
FontName=Arial
[Name]
Tag=0x00100010
Location="TLC"
[Name]
Tag=0x00100020
Location="TLC"
[Typo]
Tag=0x00100020
Locaton="TRC"
[NoTag]
Descriptor="x: "
Location="BRC"
[Lower]
Modality="ct"
Tag=0x00080060
Location="BRC"
[Unquoted]
Modality=CT
Tag=0x00080060
Location="xBLCx"
[Dates]
NumberOfTags=2
Tag0=0x00080020
Tag1=0x00080021
Tag2=0x00080022
Location="TRC"
SamePosition=true
)");
    const ToolRun run = Run({"--lint", "--ini", ini, PydicomTestFile("CT_small.dcm")});
    ASSERT_EQ(run.exitCode, 1) << run.err; // problems found
    for (const char* says :
         {"line 2: MaxFontHeight=big is not a number",
          "line 3: FontName=Arial is not in double quotes", "reads as \"ria\"",
          "line 4: [Name] is hidden by the section of the same name at line 7",
          "[Name] line 7: for every Modality: a note in TLC, descriptor \"\", tag (0010,0020) "
          "PatientID",
          "line 12: key Locaton is not one the component reads",
          "[Typo] line 10: for every Modality: nothing (no Location)",
          "[NoTag] looks like an entry but has no Tag or NumberOfTags",
          "Modality \"ct\" can never match", "line 21: Modality=CT is not in double quotes",
          "Modality reads as empty", "[Unquoted] line 20: for Modality \"\": a note in BLC",
          "tags tried in order (0008,0020) StudyDate, (0008,0021) SeriesDate",
          "Tag2 is not read: NumberOfTags is 2", "SamePosition=true is not a number",
          "Modality \"CT\":", "  TLC: Name | Name\n", "  TRC: Dates\n"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
}

TEST_F(OverlayTool, LintExitsAsALinterAndTellsWhetherAFileFitsAView) {
    const std::string ct = PydicomTestFile("CT_small.dcm"), mr = PydicomTestFile("MR_small.dcm");
    const std::string typo = Write("typo.ini", "[General]\nMaxFontHeight=big\n");
    const std::string binary = Write("binary.ini", R"([Pixels]
Tag=0x7FE00010
Location="TLC"
[Dates]
NumberOfTags=4
Tag0=0x00080020
Tag2=0x60003000
Location="TRC"
[Many]
NumberOfTags=100000
Tag3=0x00100010
Location="TRC"
)");
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> says; // on standard output, or error for exit 2
    } cases[] = {
        {{"--lint", ct, mr}, 0, {"0 problems found"}},
        {{"--lint"}, 0, {"0 problems found"}},
        {{"--lint", "--ini", typo}, 1, {"MaxFontHeight=big is not a number", "1 problem found"}},
        {{"--lint", ct, Scratch("missing.dcm")}, 1, {"0 problems found"}},
        {{"--lint", "--ini", binary},
         1,
         {"line 2: Tag=0x7FE00010 is (7FE0,0010) PixelData, whose value is binary (OB or OW): "
          "the note would show its bytes as a hex dump",
          "line 7: Tag2=0x60003000 is (6000,3000) OverlayData, whose value is binary",
          "line 5: NumberOfTags is 4 but Tag1, Tag3 are missing: the note tries only the 2 tags "
          "present",
          "line 10: NumberOfTags is 100000 but Tag0, Tag1, Tag2, Tag4, Tag5 and 99994 more are "
          "missing",
          "4 problems found"}},
        {{"--lint", "--lint-typo", ct}, 2, {"unknown option"}},
        {{"--lint", "--size", "512x512", ct, mr},
         0,
         {ct + ": the overlay fits 512x512 at a font height of ",
          mr + ": the overlay fits 512x512 at a font height of "}},
        {{"--lint", "--size", "200x200", ct},
         1,
         {ct + ": the overlay is hidden: its notes do not fit 200x200 even at the minimum font "
               "height of ",
          " shows them\n"}},
    };
    for (const auto& c : cases) {
        const std::string what = testing::PrintToString(c.arguments);
        const ToolRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.out << run.err;
        for (const auto& says : c.says)
            EXPECT_NE((c.exitCode == 2 ? run.err : run.out).find(says), std::string::npos)
                << what << ": " << says << "\n"
                << run.out;
    }
}

// The keys that make notes readable: values the component ignores, and keys that cannot act.
TEST_F(OverlayTool, LintKnowsTheReadabilityKeys) {
    const std::string ini = Write("readable.ini", R"([General]
ShadowStyle="halo"
[Rounded]
Tag=0x00100010
Decimals=9
Location="TLC"
[EmptySuffix]
Tag=0x00180050
Suffix=""
Location="TLC"
[Name]
Tag=0x00100010
Suffix=" mm"
Location="TLC"
[Shown]
Tag=0x00180050
DefaultValue="-"
HideWhenEmpty=1
Decimals=1
Suffix=" mm"
Location="TLC"
[Dates]
NumberOfTags=2
Tag0=0x00100010
Tag1=0x00080020
Decimals=2
Location="TLC"
[Private]
Tag=0x0019100C
Decimals=0
Location="TLC"
[Fine]
Tag=0x00180050
Decimals=1
Suffix=" mm"
HideWhenEmpty=1
Location="BRC"
)");
    const ToolRun run = Run({"--lint", "--ini", ini, PydicomTestFile("CT_small.dcm")});
    for (const char* says :
         {"line 2: ShadowStyle \"halo\" is neither \"drop\" nor \"outline\": the drop shadow",
          "line 5: Decimals=9 is not a number from 0 to 6: the key is ignored",
          "line 9: Suffix reads as empty",
          "line 13: Suffix on tags that never hold a number: "
          "(0010,0010) PatientName (PN)",
          "line 18: HideWhenEmpty never hides this entry: its DefaultValue \"-\"",
          "line 26: Decimals on tags that never hold a number: (0010,0010) PatientName (PN), "
          "(0008,0020) StudyDate (DA)",
          "[Fine] line 32: for every Modality: a note in BRC, descriptor \"\", tag (0018,0050) "
          "SliceThickness, numbers with 1 decimals, suffix \" mm\", no line when empty",
          "6 problems found"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
    EXPECT_EQ(run.out.find("line 30:"), std::string::npos) << "a private tag may hold a number";
}

} // namespace
