// The notes a radiologist must be able to trust, through the tool with the shipped configuration,
// on the files clinical_files.py makes with pydicom and on real files that show the same: the
// window the picture is drawn with for any rescale (none for colour, in the PNG and in --notes
// alike), the lossy mark, the frame shown, field strength in tesla, a declared UTF-8 that is
// Latin-1, a lower-case Modality. Every expected text and window is pydicom's reading of the
// file, every picture its pixel_array through the same window (window_reference.py). The PNGs
// with the shipped overlay stay beside the files, for looking at.
#include "OverlayTool.h"
#include "PngImage.h"

#include "vuveza/ViewerNotes.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vuveza::test {
namespace {

std::string Unix(const std::string& path) {
    return VUVEZA_UNIX_ROOT + path;
}

struct Grey {
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> levels;
};

Grey ReadPgm(const std::string& path) {
    std::istringstream pgm(Slurp(path));
    Grey grey;
    std::string magic;
    int top = 0;
    pgm >> magic >> grey.columns >> grey.rows >> top;
    pgm.get();
    grey.levels.resize(static_cast<std::size_t>(grey.columns) * grey.rows);
    pgm.read(reinterpret_cast<char*>(grey.levels.data()),
             static_cast<std::streamsize>(grey.levels.size()));
    return grey;
}

// Whether a WC or WW text is the number, in the shipped configuration's five significant digits
// (rounded, so within half of the fifth digit) and written without an exponent.
testing::AssertionResult ReadsAs(const std::string& text, double number) {
    const double read = vuveza::config::ViewerNumberOf(
        vuveza::config::ViewerNote::WC, std::u16string(text.begin(), text.end()), u".");
    const double digit = std::pow(10.0, std::floor(std::log10(std::abs(number))) - 4);
    if (text.find_first_of("eE") == std::string::npos &&
        std::abs(read - number) <= std::max(digit / 2, 0.5e-15 * std::abs(number)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" is not " << number;
}

class ClinicalNotes : public OverlayTool {
protected:
    void SetUp() override {
        OverlayTool::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::string expected = Unix(VUVEZA_CLINICAL_FILES "/expected.json");
        VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(expected),
                                 "the clinical files (python3-pydicom, python3-pil, dcmtk and "
                                 "libopenjp2-tools make them)");
        cases_ = Json::parse(Slurp(expected));
    }
    ToolRun Notes(const Json& c, std::vector<std::string> arguments) const {
        arguments.insert(arguments.end(), {"--notes", "--frame",
                                           std::to_string(c["frame"].get<int>()), Unix(c["file"])});
        return Run(arguments);
    }

    Json cases_;
};

TEST_F(ClinicalNotes, NotesAndWindowsArePydicomsReading) {
    for (const Json& c : cases_) {
        const std::string name = c["name"];
        SCOPED_TRACE(name);
        const ToolRun run = Notes(c, {});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Json notes = Json::parse(run.out);
        for (const auto& [corner, texts] : c["lines"].items())
            for (const std::string text : texts) {
                const Json& lines = notes["corners"][corner];
                EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                        [&](const Json& line) {
                                            return line.get<std::string>().find(text) !=
                                                   std::string::npos;
                                        }))
                    << corner << " has no \"" << text << "\": " << lines;
            }
        if (c["window"].is_null()) {
            EXPECT_EQ(notes["viewer"]["WC"], "");
            EXPECT_EQ(notes["viewer"]["WW"], "");
        } else {
            EXPECT_TRUE(ReadsAs(notes["viewer"]["WC"], c["window"][0]));
            EXPECT_TRUE(ReadsAs(notes["viewer"]["WW"], c["window"][1]));
        }
        // The run that draws the picture says the same window.
        const std::string png = Unix(VUVEZA_CLINICAL_FILES "/" + name + ".png");
        const ToolRun drawn = Notes(c, {"-o", png});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
        EXPECT_EQ(Json::parse(drawn.out)["viewer"], notes["viewer"]);
    }
}

// A PET's window of 0.1077 / 0.2147 SUV keeps its digits, where two decimals read 0.11 / 0.21.
TEST_F(ClinicalNotes, APetsWindowKeepsItsDigits) {
    for (const Json& c : cases_)
        if (c["name"] == "pet") {
            const Json viewer = Json::parse(Notes(c, {}).out)["viewer"];
            EXPECT_EQ(viewer["WC"], "0.1077");
            EXPECT_EQ(viewer["WW"], "0.2147");
            return;
        }
    FAIL() << "no PET among the clinical files";
}

// Each monochrome picture, drawn one pixel a sample, is pydicom's reading through the window,
// pixel for pixel, but for the bottom-left corner, where the viewer notes are drawn (at 8 pixels,
// within 72 x 64 pixels). A picture under 128 pixels a side is left out.
TEST_F(ClinicalNotes, PicturesArePydicomsPixelsThroughTheWindow) {
    const std::string viewerNotes =
        Write("viewer-notes.ini", "[General]\nMinFontHeight=8\nMaxFontHeight=8\n");
    for (const Json& c : cases_) {
        if (c["picture"].is_null())
            continue;
        const std::string name = c["name"];
        SCOPED_TRACE(name);
        const Grey expected = ReadPgm(Unix(c["picture"]));
        ASSERT_GT(expected.columns, 0);
        if (expected.columns < 128 || expected.rows < 128)
            continue;
        const std::string png = Scratch(name + ".png");
        const ToolRun run =
            Run({"--ini", viewerNotes, "--frame", std::to_string(c["frame"].get<int>()), "--size",
                 std::to_string(expected.columns) + "x" + std::to_string(expected.rows), "-o", png,
                 Unix(c["file"])});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const RgbImage picture = ReadPng(png);
        ASSERT_EQ(picture.width, expected.columns);
        ASSERT_EQ(picture.height, expected.rows);
        int off = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                if (x < 72 && y >= picture.height - 64)
                    continue;
                off += picture.At(x, y)[0] !=
                       expected.levels[static_cast<std::size_t>(y) * expected.columns + x];
            }
        EXPECT_EQ(off, 0) << "pixels differ";
    }
}

} // namespace
} // namespace vuveza::test
