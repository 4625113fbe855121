// The gallery's parts in process: the report read as the page shows it, text from outside kept
// text in the page, links that stay paths, and the thumbnails made of the images a report names.
#include "host/batch/report/OutsideText.h"
#include "host/gallery/Gallery.h"
#include "host/gallery/GalleryPage.h"
#include "host/gallery/HtmlText.h"
#include "host/gallery/ReportEntries.h"
#include "host/output/ImageReader.h"
#include "host/output/ImageWriter.h"
#include "vuveza/test/ScratchDirectory.h"

#include "platform/utf8_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vuveza::host;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Lets a test give a report as one string, with line breaks between its lines. Line numbers in the
// result count from 1 at the start of that string.
Report Read(const std::string& text) {
    std::istringstream lines(text);
    return ReadReport(lines);
}

TEST(GalleryReport, EachStatusIsAStateWithItsReasonInWords) {
    // Status and visibility decide the state together: "ok" is Ok unless visible is false, and a
    // missing visible counts as shown. A hidden or failed line gives its own reason where it has
    // one; otherwise a sentence is made up for it, as for "initialization-error", which has no
    // error text.
    const struct {
        const char* line;
        EntryState state;
        const char* reason;
    } cases[] = {
        {R"({"file":"a","status":"ok","visible":true})", EntryState::Ok, ""},
        {R"({"file":"a","status":"ok"})", EntryState::Ok, ""},
        {R"({"file":"a","status":"ok","visible":false,"hidden":"the overlay is hidden: ..."})",
         EntryState::Hidden, "the overlay is hidden: ..."},
        {R"({"file":"a","status":"ok","visible":false})", EntryState::Hidden,
         "the overlay is hidden: its notes do not fit the view"},
        {R"({"file":"a","status":"error","error":"no such file"})", EntryState::Failed,
         "no such file"},
        {R"({"file":"a","status":"initialization-error"})", EntryState::Failed,
         "failed with the status \"initialization-error\""},
        {R"({"file":"a","status":"skipped","output":"o.png"})", EntryState::Skipped,
         "its image was complete from an earlier run, so it was not drawn again"},
    };
    for (const auto& c : cases) {
        const Report report = Read(c.line);
        // The checks below index the first entry, so a line that was not read must stop the test
        // here.
        ASSERT_EQ(report.entries.size(), 1u) << c.line;
        EXPECT_EQ(report.entries[0].state, c.state) << c.line;
        EXPECT_EQ(report.entries[0].reason, c.reason) << c.line;
    }
    // An output of "-" is read as no output at all, so the entry does not carry it as a path.
    EXPECT_EQ(Read(R"({"file":"a","status":"ok","output":"-"})").entries[0].output, "");
}

TEST(GalleryReport, LinesThatAreNoReportLineAreCountedAndTheOthersKept) {
    // An array nested 100000 deep. The reader has to refuse it as one more unread line, without
    // running out of stack on the nesting.
    const std::string deep(100000, '[');
    const Report report = Read("{\"file\":\"a\",\"status\":\"ok\"}\n"
                               "not json\n"
                               "\n"
                               "   \n"
                               "[1, 2]\n"
                               "{\"file\":1,\"status\":\"ok\"}\n"
                               "{\"file\":\"b\"}\n"
                               "{\"file\":\"c\",\"status\":\"ok\"\n" +
                               deep +
                               "\n"
                               "{\"file\":\"d\",\"status\":\"error\",\"error\":\"x\"}\r\n");
    EXPECT_EQ(report.unreadLines, (std::vector<std::size_t>{2, 5, 6, 7, 8, 9}));
    ASSERT_EQ(report.entries.size(), 2u);
    // This line ends in a carriage return and a line feed, and is read like the others.
    EXPECT_EQ(report.entries[1].file, "d");
    EXPECT_EQ(report.entries[1].line, 10u);
}

TEST(GalleryReport, AnInputsLatestLineHoldsAtItsFirstPlace) {
    const Report report = Read(R"({"file":"a","output":"a.png","status":"error","error":"x"}
{"file":"b","output":"b.png","status":"ok"}
{"file":"a","output":"a_2.png","status":"ok"}
{"file":"a","output":"a.png","status":"ok","fontHeight":12}
{"file":"b","output":"b.png","status":"skipped"}
{"file":"c","output":"c.png","status":"error","error":"x"}
{"file":"c","output":"c.png","status":"skipped"})");
    ASSERT_EQ(report.entries.size(), 4u);
    EXPECT_EQ(report.entries[0].output, "a.png");
    EXPECT_EQ(report.entries[0].state, EntryState::Ok);
    EXPECT_EQ(report.entries[0].line, 4u);
    EXPECT_EQ(report.entries[0].details["fontHeight"], 12);
    // A skipped line found the image an earlier line drew: that line's notes hold.
    EXPECT_EQ(report.entries[1].state, EntryState::Ok);
    EXPECT_EQ(report.entries[2].output, "a_2.png");
    // The earlier line of "c" was an error, so there are no notes of a drawn image to keep, and
    // the skipped line takes its place.
    EXPECT_EQ(report.entries[3].state, EntryState::Skipped);
}

TEST(GalleryReport, FieldsOfAnotherTypeAreLeftOut) {
    const Report report = Read(
        R"({"file":"a","status":"ok","modality":7,"frame":"2","fontHeight":18,"ms":7.4,)"
        R"("corners":{"TLC":["x",1,null,"y"],"TRC":"text","XYZ":["z"]},)"
        R"("viewer":{"Zoom":"400%","WC":136,"WW":"2064.00"},"readWithErrors":["x"],"evil":"<b>"})");
    ASSERT_EQ(report.entries.size(), 1u);
    const GalleryEntry& entry = report.entries[0];
    EXPECT_EQ(entry.modality, "");
    // The text is compared, so the order of the keys counts too: "status" stands first, where an
    // object with sorted keys would begin with "corners". The frame given as a string, the numeric
    // WC and the unknown keys are gone. In TLC only the strings remain, and TRC, which is no
    // array, becomes an empty one.
    EXPECT_EQ(entry.details.dump(),
              R"({"status":"ok","fontHeight":18,"ms":7.4,"corners":{"TLC":["x","y"],"TRC":[]},)"
              R"("viewer":{"Zoom":"400%","WW":"2064.00"}})");
}

// Every text the report gives, as a hostile archive might fill it.
const std::string kHostile = "</script><script>alert(1)</script><!-- \"'><img src=x "
                             "onerror=alert(2)>&amp;\u2028\xff";

TEST(GalleryPageText, TextFromOutsideIsNeverMarkup) {
    // The last byte of the hostile text is not UTF-8, and a strict dump would throw on it. The
    // replace handler writes U+FFFD for it instead.
    const std::string hostileLine = Json{
        {"file", kHostile},
        {"status", "error"},
        {"error", kHostile},
        {"modality", kHostile},
        {"corners", {{"TLC", {kHostile}}}},
        {"viewer", {{"Zoom", kHostile}}},
        {"readWithErrors", kHostile}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    // The second line is the first with an "x" behind the closing brace, so it does not parse. It
    // gives the page an unread line to show beside the entry.
    const Report report = Read(hostileLine + "\n" + hostileLine + "x\n");
    PageContent content;
    // Unlike the report's fields, this text did not pass through the JSON writer, so its invalid
    // last byte reaches the page builder as it is.
    content.source = kHostile;
    content.unreadLines = report.unreadLines;
    GalleryItem item;
    // The item holds a pointer into the report's entries, so the report has to stay alive and
    // unchanged until the page is built.
    item.entry = &report.entries.at(0);
    item.imageProblem = kHostile;
    content.items.push_back(item);
    const std::string page = GalleryPage(content);

    const std::string open = "<script type=\"application/json\" id=\"entries\">";
    const auto data = page.find(open) + open.size();
    // The search takes the first closing tag after the data begins. If the hostile text kept its
    // own closing tag, the block would be cut short there and would no longer parse below.
    const auto dataEnd = page.find("</script>", data);
    ASSERT_NE(dataEnd, std::string::npos);
    const std::string markup = page.substr(0, data) + page.substr(dataEnd);
    const std::string json = page.substr(data, dataEnd - data);
    // The markup has the page's own elements alone: the hostile text is there escaped only.
    for (const char* piece : {"<script>alert", "<img", "<!--", "\"'>", "&amp;\xe2"})
        EXPECT_EQ(markup.find(piece), std::string::npos) << piece;
    // The three characters may not appear in the block even once, so the JSON has to write them as
    // escapes. Parsing turns these back, which is why the comparisons below still find the whole
    // text.
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos);
    std::size_t scripts = 0;
    for (auto at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1))
        ++scripts;
    // Two opening tags are allowed: the data block and one script of the page. A third would have
    // come from the text.
    EXPECT_EQ(scripts, 2u);
    // The texts come back whole from the data block, what is not UTF-8 as U+FFFD.
    const Json entries = Json::parse(json);
    const std::string shown = kHostile.substr(0, kHostile.size() - 1) + "\xEF\xBF\xBD";
    EXPECT_EQ(entries[0]["file"], shown);
    EXPECT_EQ(entries[0]["reason"], shown);
    EXPECT_EQ(entries[0]["corners"]["TLC"][0], shown);
    EXPECT_EQ(entries[0]["viewer"]["Zoom"], shown);
    EXPECT_EQ(entries[0]["imageProblem"], shown);
    EXPECT_NE(markup.find(HtmlText(shown)), std::string::npos); // the reason in the summary
    // The policy forbids all sources by default and lets a script run only if its hash matches.
    // Escaping keeps foreign text out of the markup, and this holds back a script that got in all
    // the same.
    EXPECT_NE(page.find("content=\"default-src 'none'; script-src 'sha256-"), std::string::npos);
}

TEST(GalleryPageText, ALinkToAnImageStaysAPath) {
    const fs::path folder = fs::absolute("gallery");
    // Links are relative to the gallery folder, and slashes stay as they are. Characters with a
    // meaning in a link are percent-encoded: "#" would begin a fragment, "?" a query and "%" an
    // escape. The encoded colon keeps "javascript" from being read as a scheme, and a character
    // outside ASCII is encoded byte by byte, here as three.
    const struct {
        fs::path target;
        const char* link;
    } cases[] = {
        {fs::absolute("out/CT.png"), "../out/CT.png"},
        {fs::absolute("gallery/x/y.png"), "x/y.png"},
        {fs::absolute("out/a b#c?d%e.png"), "../out/a%20b%23c%3Fd%25e.png"},
        {fs::absolute("javascript:alert(1)"), "../javascript%3Aalert%281%29"},
        {fs::absolute("out/\"><img>.png"), "../out/%22%3E%3Cimg%3E.png"},
        {fs::absolute(vuveza::platform::PathFromUtf8("out/\xE5\xB1\xB1.png")),
         "../out/%E5%B1%B1.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkTo(c.target, folder), c.link) << c.target;
}

class GalleryFolder : public testing::Test {
protected:
    // Each test gets its own directory, because the fixture is built anew for each, so files of
    // one test cannot be found by another.
    vuveza::test::ScratchDirectory scratch_{"gallery"};

    std::string At(const std::string& name) const {
        return vuveza::platform::Utf8FromPath(scratch_.Path() / name);
    }
    // A grey ramp of that size in that format.
    std::string Image(const std::string& name, int width, int height, ImageFormat format) const {
        ViewBuffer buffer(width, height);
        ViewImage& view = buffer.View();
        // x runs over bytes, three to a pixel, and each row starts at y times the stride, which
        // need not equal width * 3. The cast lets values above 255 wrap around: byte 300 of row 0
        // becomes 44.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                view.pixels[std::size_t(y) * view.stride + x] = std::uint8_t(x + y);
        ImageSettings settings;
        settings.format = format;
        std::string reason;
        EXPECT_TRUE(WriteImage(view, At(name), settings, &reason)) << reason;
        return At(name);
    }
    // Writes each object as one line and runs the gallery over the result. This dump is the strict
    // one and throws on text that is not UTF-8, so a caller has to replace such bytes beforehand.
    GalleryOutcome Make(const std::vector<Json>& lines) const {
        std::ostringstream report;
        for (const auto& line : lines)
            report << line.dump() << "\n";
        std::istringstream text(report.str());
        return MakeGallery(text, GallerySettings{At("gallery"), "report.jsonl", 2});
    }
};

TEST_F(GalleryFolder, EveryImageOfTheReportGetsAThumbnailOrItsReason) {
    const std::string truncated = At("truncated.png");
    {
        const std::string whole = Image("whole.png", 64, 64, ImageFormat::Png);
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The first half keeps the PNG signature, so the file is recognised as a PNG and fails
        // only while it is decoded. The unnamed stream is closed at the end of the statement,
        // which puts the bytes on disk before the gallery reads them.
        std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    std::ofstream(At("text.png")) << "not an image";
    fs::create_directories(scratch_.Path() / "gallery" / "thumbnails");
    // Thumbnails are named by the place of their entry, and this image belongs to h.dcm, the ninth
    // line. Its own thumbnail would therefore be 000009.jpg, the very file it is made from.
    const std::string among = Image("gallery/thumbnails/000009.jpg", 300, 200, ImageFormat::Jpeg);
    // The images are written while this list is built, so they exist before Make runs. Of the nine
    // lines three give a thumbnail, the hidden b.dcm included, and four give a problem. The failed
    // f.dcm and g.dcm, which has no output, give neither.
    const std::vector<Json> lines = {
        {{"file", "a.dcm"},
         {"output", Image("a.png", 512, 384, ImageFormat::Png)},
         {"status", "ok"}},
        {{"file", "b.dcm"},
         {"output", Image("b.jpg", 2048, 1024, ImageFormat::Jpeg)},
         {"status", "ok"},
         {"visible", false}},
        {{"file", "small.dcm"},
         {"output", Image("s.png", 40, 30, ImageFormat::Png)},
         {"status", "ok"}},
        {{"file", "c.dcm"}, {"output", At("missing.png")}, {"status", "ok"}},
        {{"file", "d.dcm"}, {"output", At("text.png")}, {"status", "skipped"}},
        {{"file", "e.dcm"}, {"output", truncated}, {"status", "ok"}},
        {{"file", "f.dcm"},
         {"output", At("f.png")},
         {"status", "error"},
         {"error", "no such file"}},
        {{"file", "g.dcm"}, {"output", nullptr}, {"status", "ok"}},
        {{"file", "h.dcm"}, {"output", among}, {"status", "ok"}},
    };
    const GalleryOutcome outcome = Make(lines);
    ASSERT_EQ(fs::path(outcome.page), scratch_.Path() / "gallery" / "index.html") << outcome.error;
    EXPECT_EQ(outcome.files, lines.size());
    EXPECT_EQ(outcome.thumbnails, 3u);
    ASSERT_EQ(outcome.problems.size(), 4u);
    EXPECT_EQ(outcome.problems[0], "c.dcm: no thumbnail: cannot read " + At("missing.png") +
                                       " (No such file or directory)");
    EXPECT_EQ(outcome.problems[1],
              "d.dcm: no thumbnail: " + At("text.png") + " is neither a PNG nor a JPEG image");
    // rfind with position 0 tests for a prefix. What follows "damaged PNG" is left open and is
    // printed if the check fails.
    EXPECT_EQ(outcome.problems[2].rfind("e.dcm: no thumbnail: " + truncated + ": damaged PNG", 0),
              0u)
        << outcome.problems[2];
    EXPECT_EQ(outcome.problems[3], "h.dcm: no thumbnail: " + among +
                                       " lies in the gallery's folder of thumbnails, where it "
                                       "would be written over");
    // Fitted into 256 x 256, their shape kept, never enlarged; named by their place.
    const struct {
        // 512 x 384 is halved to 256 x 192, and 2048 x 1024 is divided by 8 to 256 x 128. 40 x 30
        // already fits and keeps its size.
        const char* name;
        int width, height;
    } thumbnails[] = {{"000001.jpg", 256, 192}, {"000002.jpg", 256, 128}, {"000003.jpg", 40, 30}};
    for (const auto& t : thumbnails) {
        std::string reason;
        const auto image = ReadImage(At(std::string("gallery/thumbnails/") + t.name), &reason);
        ASSERT_TRUE(image) << reason;
        EXPECT_EQ(image->format, ImageFormat::Jpeg);
        EXPECT_EQ(image->width, t.width) << t.name;
        EXPECT_EQ(image->height, t.height) << t.name;
    }
    std::size_t made = 0;
    for (const auto& file : fs::directory_iterator(scratch_.Path() / "gallery" / "thumbnails"))
        made += file.is_regular_file() ? 1 : 0;
    // Three new files and 000009.jpg make four, so the images that failed left no partial
    // thumbnail behind.
    EXPECT_EQ(made, 4u); // and the batch's own image, left as it was
    std::string reason;
    // An image that cannot be read is replaced by a default one, so the check fails with the
    // reason instead of reading an empty optional.
    EXPECT_EQ(ReadImage(among, &reason).value_or(RgbImage{}).width, 300) << reason;
}

// A batch's names that are not UTF-8 (Latin-1 archives) are in its report twice, readable and as
// their bytes; the image is read by its bytes.
TEST_F(GalleryFolder, AnImageWhoseNameIsNotUtf8IsReadByItsBytes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16: the batch writes none that is not UTF-8";
#else
    const std::string image = Image("caf\xe9.png", 64, 48, ImageFormat::Png);
    nlohmann::ordered_json line;
    PutName(line, "file", "caf\xe9.dcm");
    PutName(line, "output", image);
    line["status"] = "ok";
    ASSERT_TRUE(line.contains("outputBytes"));
    // The replace handler keeps the dump from throwing on bytes that are not UTF-8, and parsing
    // the text again gives the plain Json that Make takes.
    const GalleryOutcome outcome = Make(
        {Json::parse(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))});
    // The message is evaluated only when the check fails, and then there is a first problem to
    // print.
    EXPECT_TRUE(outcome.problems.empty()) << outcome.problems[0];
    EXPECT_EQ(outcome.thumbnails, 1u);
#endif
}

TEST_F(GalleryFolder, AFolderThatCannotBeMadeWritesNoPage) {
    // A regular file already holds the name, so no directory of that name can be created.
    std::ofstream(At("gallery")) << "a file where the folder would be";
    const GalleryOutcome outcome = Make({{{"file", "a.dcm"}, {"status", "ok"}}});
    EXPECT_EQ(outcome.page, "");
    // Only the beginning is compared, since the rest of the message is not fixed here. An empty
    // page together with an error is how the caller learns that nothing was written.
    EXPECT_EQ(outcome.error.rfind("cannot make the gallery folder ", 0), 0u) << outcome.error;
}

} // namespace
