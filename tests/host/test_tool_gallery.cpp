// The gallery of a batch, made by the tool as a user asks for it: of the batch it draws
// (--gallery DIR FILE..., with -d or into DIR/images) and of a batch's report (--gallery DIR
// --from-report REPORT): the page and a thumbnail for every image, a line for each problem of
// its own, and the command lines it refuses.
#include "JpegImage.h"
#include "OverlayTool.h"

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Json;
using vuveza::test::JsonLines;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadJpeg;
using vuveza::test::ToolRun;

class Gallery : public OverlayTool {
protected:
    // The lines of a report of a batch that drew CT_small and MR_small into out/ and failed on
    // an empty file.
    std::vector<Json> DrawnBatch() {
        const ToolRun drawn = Run({"--notes", "-d", Scratch("out"), PydicomTestFile("CT_small.dcm"),
                                   PydicomTestFile("MR_small.dcm"), Write("empty.dcm", "")});
        EXPECT_EQ(drawn.exitCode, 1) << drawn.err;
        std::vector<Json> lines = JsonLines(drawn.out);
        EXPECT_EQ(lines.size(), 3u);
        if (lines.size() != 3u)
            return lines;
        lines[0]["output"] = Scratch("out/CT_small.png");
        lines[0]["modality"] = "CT";
        lines[1]["output"] = Scratch("out/MR_small.png");
        lines[1]["modality"] = "MR";
        lines[2]["output"] = nullptr;
        return lines;
    }
    // The entries the page shows, from its data block.
    std::vector<Json> PageEntries(const std::string& gallery) const {
        const std::string page = vuveza::test::Slurp(gallery + "/index.html");
        const std::string open = "<script type=\"application/json\" id=\"entries\">";
        const auto start = page.find(open);
        if (start == std::string::npos)
            return {};
        const auto end = page.find("</script>", start);
        const Json entries =
            Json::parse(page.substr(start + open.size(), end - start - open.size()));
        return {entries.begin(), entries.end()};
    }
    std::string Report(const std::vector<Json>& lines, const std::string& tail = {}) {
        std::string text;
        for (const auto& line : lines)
            text += line.dump() + "\n";
        return Write("report.jsonl", text + tail);
    }
};

TEST_F(Gallery, AReportMakesAPageAndAThumbnailForEachImage) {
    const ToolRun run =
        Run({"--gallery", Scratch("gallery"), "--from-report", Report(DrawnBatch())});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto said = Lines(run.err);
    ASSERT_EQ(said.size(), 1u) << run.err;
    EXPECT_EQ(said[0].rfind("vuveza-overlay: gallery " +
                                (fs::path(Scratch("gallery")) / "index.html").string() +
                                ": 3 files, 2 thumbnails (",
                            0),
              0u)
        << said[0];
    const std::string page = vuveza::test::Slurp(Scratch("gallery/index.html"));
    EXPECT_NE(page.find("<title>Gallery of " + Scratch("report.jsonl") + ": 3 files</title>"),
              std::string::npos);
    EXPECT_NE(page.find("is empty, not a DICOM file"), std::string::npos);
    for (const char* thumbnail : {"000001.jpg", "000002.jpg"})
        EXPECT_EQ(ReadJpeg(Scratch(std::string("gallery/thumbnails/") + thumbnail)).width, 256)
            << thumbnail;
    EXPECT_FALSE(fs::exists(Scratch("gallery/thumbnails/000003.jpg")));
}

// Without -d the batch draws into the gallery's own folder; the page shows every input in the
// batch's order, linked to its image beside it.
TEST_F(Gallery, ABatchDrawsIntoItsGalleryAndShowsEveryFile) {
    const std::string gallery = Scratch("look");
    const ToolRun run = Run({"--gallery", gallery, PydicomTestFile("CT_small.dcm"),
                             Write("empty.dcm", ""), PydicomTestFile("MR_small.dcm")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto said = Lines(run.err);
    ASSERT_EQ(said.size(), 3u) << run.err;
    EXPECT_NE(said[2].find("gallery " + (fs::path(gallery) / "index.html").string() +
                           ": 3 files, 2 thumbnails ("),
              std::string::npos)
        << said[2];
    const std::vector<Json> entries = PageEntries(gallery);
    ASSERT_EQ(entries.size(), 3u);
    const struct {
        std::string file, state, image;
    } expected[] = {{PydicomTestFile("CT_small.dcm"), "ok", "images/CT_small.png"},
                    {Scratch("empty.dcm"), "failed", ""},
                    {PydicomTestFile("MR_small.dcm"), "ok", "images/MR_small.png"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(entries[i].value("file", ""), expected[i].file);
        EXPECT_EQ(entries[i].value("state", ""), expected[i].state);
        EXPECT_EQ(entries[i].value("image", ""), expected[i].image);
    }
    // The notes as --notes reads them back, to the digits of WC and WW.
    const Json notes = Json::parse(Run({"--notes", PydicomTestFile("CT_small.dcm")}).out);
    EXPECT_EQ(entries[0]["corners"], notes["corners"]);
    EXPECT_EQ(entries[0]["viewer"], notes["viewer"]);
    EXPECT_EQ(entries[1].value("reason", ""), "is empty, not a DICOM file");
    EXPECT_EQ(ReadJpeg(gallery + "/thumbnails/000003.jpg").width, 256);
}

// A rerun with --resume shows the files the earlier run did, with their notes, at their place
// in the batch.
TEST_F(Gallery, AResumedBatchShowsTheFilesDoneBefore) {
    const std::string report = Scratch("report.jsonl");
    const ToolRun first =
        Run({"--report", report, "-d", Scratch("out"), PydicomTestFile("MR_small.dcm")});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const ToolRun again =
        Run({"--gallery", Scratch("look"), "--report", report, "--resume", report, "-d",
             Scratch("out"), PydicomTestFile("CT_small.dcm"), PydicomTestFile("MR_small.dcm")});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    const std::vector<Json> entries = PageEntries(Scratch("look"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].value("file", ""), PydicomTestFile("CT_small.dcm"));
    EXPECT_EQ(entries[1].value("file", ""), PydicomTestFile("MR_small.dcm"));
    EXPECT_EQ(entries[1].value("state", ""), "ok");
    EXPECT_TRUE(entries[1].contains("corners"));
    EXPECT_EQ(entries[1].value("image", ""), "../out/MR_small.png");
}

// What the page shows as a problem of its own gets a line and exit status 1; the page is still
// made of what could be read.
TEST_F(Gallery, LinesThatAreNoReportLinesAndMissingImagesAreNamed) {
    std::vector<Json> lines = DrawnBatch();
    fs::remove(Scratch("out/MR_small.png"));
    const std::string report = Report(lines, "{\"file\": \"cut short\n");
    const ToolRun run = Run({"--gallery", Scratch("gallery"), "--from-report", report});
    EXPECT_EQ(run.exitCode, 1);
    const auto said = Lines(run.err);
    ASSERT_EQ(said.size(), 3u) << run.err;
    EXPECT_EQ(said[0],
              "vuveza-overlay: " + report + ":4: not a report line; left out of the gallery");
    EXPECT_EQ(said[1], "vuveza-overlay: " + PydicomTestFile("MR_small.dcm") +
                           ": no thumbnail: cannot read " + Scratch("out/MR_small.png") +
                           " (No such file or directory)");
    EXPECT_NE(said[2].find(": 3 files, 1 thumbnail ("), std::string::npos) << said[2];
    EXPECT_TRUE(fs::exists(Scratch("gallery/index.html")));
}

TEST_F(Gallery, CommandLinesItCannotMakeAGalleryOfAreRefused) {
    const std::string kOnlyTheGallery =
        "--from-report makes the gallery of a batch done before; it takes no FILE, -r, "
        "--files-from, -o, -d, --notes, --lint, --report, --shard, --skip-existing or --resume";
    const std::string report = Report(DrawnBatch());
    Write("blocked", "a file where the gallery's folder would be");
    fs::create_directories(Scratch("folder.jsonl"));
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--from-report", report}, "--from-report makes a gallery: give --gallery DIR too"},
        {{"--gallery", Scratch("g")}, "no DICOM file given"},
        {{"--gallery", Scratch("g"), "-o", Scratch("g.png"), PydicomTestFile("CT_small.dcm")},
         "--gallery draws the batch into -d DIR or into its own folder; -o writes one image"},
        {{"--gallery", Scratch("g"), "--lint", PydicomTestFile("CT_small.dcm")},
         "--gallery shows a batch that draws its files, not --lint"},
        // Refused before anything is drawn.
        {{"--gallery", Scratch("blocked"), "-d", Scratch("g"), PydicomTestFile("CT_small.dcm")},
         "cannot make the gallery folder " +
             (fs::path(Scratch("blocked")) / "thumbnails").string()},
        {{"--gallery", Scratch("g"), "--from-report", report, PydicomTestFile("CT_small.dcm")},
         kOnlyTheGallery},
        {{"--gallery", Scratch("g"), "--from-report", report, "--notes"}, kOnlyTheGallery},
        {{"--gallery", Scratch("g"), "--from-report", report, "--report", Scratch("r.jsonl")},
         kOnlyTheGallery},
        {{"--gallery", Scratch("g"), "--from-report", Scratch("none.jsonl")},
         "report " + Scratch("none.jsonl") + ": no such file"},
        {{"--gallery", Scratch("g"), "--from-report", Scratch("folder.jsonl")},
         "report " + Scratch("folder.jsonl") + ": cannot be read"},
        {{"--gallery", Scratch("blocked"), "--from-report", report},
         "cannot make the gallery folder " +
             (fs::path(Scratch("blocked")) / "thumbnails").string()},
    };
    for (const auto& c : cases) {
        const ToolRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        const auto said = Lines(run.err);
        ASSERT_FALSE(said.empty()) << c.message;
        EXPECT_EQ(said.back().rfind("vuveza-overlay: " + c.message, 0), 0u) << said.back();
    }
    EXPECT_FALSE(fs::exists(Scratch("g")));
}

} // namespace
