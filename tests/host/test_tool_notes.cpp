// vuveza-overlay --notes end to end on real files from the pydicom package: the configured
// corners and the viewer notes, names decoded by Specific Character Set, dates in the user's
// formats, and the Linux tool's notes held on both targets.
#include "OverlayTool.h"
#include "PngImage.h"
#include "TargetLocale.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcvrobow.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomCharsetFile;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadPng;
using vuveza::test::ToolRun;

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
              Json({"CompressedSamples CT1", "ID: 1CT1", "Sex: O", "Age: 0 y"}));
    EXPECT_EQ(ct["corners"]["TRC"],
              Json({"JFK IMAGING CENTER", "e+1", DateInC("2004-01-19 07:27:30")}));
    EXPECT_EQ(ct["corners"]["BLC"], Json({"Se: 1  Im: 1"}));
    EXPECT_EQ(ct["corners"]["BRC"],
              Json({"CT", "120 kV  170 mAs", "Contrast: ISOVUE300/100 IV",
                    "Kernel: STANDARD  Tilt: 0.0\u00b0", "ST: 5.0 mm  SL: -77.2 mm"}));
    EXPECT_EQ(ct["viewer"]["Zoom"], "400%");
    EXPECT_EQ(ct["viewer"]["PS"], "");
    EXPECT_EQ(ct["viewer"]["VOI"], "");
    // No window in the file: the span of its values (-896 to 1167 HU, as pydicom reads them),
    // in the shipped configuration's five significant digits.
    EXPECT_EQ(ct["viewer"]["WC"], "136");
    EXPECT_EQ(ct["viewer"]["WW"], "2064");

    const Json& mr = objects[1];
    EXPECT_EQ(mr["status"], "ok");
    EXPECT_EQ(mr["visible"], true); // 64 x 64 shown at 512 x 512
    EXPECT_EQ(mr["corners"]["TLC"], Json({"CompressedSamples MR1", "ID: 4MR1", "Sex: F"}));
    EXPECT_EQ(mr["corners"]["TRC"], Json({"TOSHIBA", DateInC("2004-08-26 18:50:59")}));
    EXPECT_EQ(mr["corners"]["BRC"], Json({"MR", "SE", "TR: 4000.0 ms  TE: 240.0 ms", "FA: 90\u00b0",
                                          "ST: 0.8 mm  SL: 0.0 mm"}));
    EXPECT_EQ(mr["viewer"],
              Json({{"Zoom", "800%"}, {"PS", ""}, {"VOI", ""}, {"WC", "600"}, {"WW", "1600"}}));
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
                                     {"WC", "-600"},
                                     {"WW", "1500.5"}}));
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
    EXPECT_EQ(objects[1]["viewer"]["WC"], "40");
    EXPECT_EQ(objects[1]["viewer"]["WW"], "400");
    objects[0].erase("file");
    objects[1].erase("file");
    EXPECT_EQ(objects[0], objects[1]);
}

// A file that fails DCMTK's strict read is read again recovering from parse errors, as
// `dcmdump +Ep` does: what could be read is used, and the line and the JSON say so (and the cut
// CT, whose window comes from its pixels, how much of its frame is missing).
TEST_F(OverlayTool, DamagedFilesAreReadWithErrorsAndUsed) {
    const std::string ct = vuveza::test::Slurp(PydicomTestFile("CT_small.dcm"));
    const std::string files[] = {PydicomTestFile("MR_truncated.dcm"),
                                 PydicomTestFile("rtplan_truncated.dcm"),
                                 Write("cut.dcm", ct.substr(0, ct.size() / 3))};
    const ToolRun run = Run({"--notes", "--size", "512x512", files[0], files[1], files[2]});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 5u) << run.err;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].starts_with("vuveza-overlay: " + files[i] + ": read with errors ("))
            << lines[i];
    EXPECT_TRUE(lines[3].starts_with("vuveza-overlay: " + files[2] + ": has frame 1 cut short: "))
        << lines[3];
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

} // namespace
