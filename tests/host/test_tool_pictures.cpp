// The pictures vuveza-overlay draws of real files from the pydicom package: their size, where the
// overlay lies and its margin, shadows, real glyphs, frames, colour, pixel aspect and MONOCHROME1.
#include "OverlayLayout.h"
#include "OverlayTool.h"
#include "PngImage.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::test::ExpectOnlyInCorners;
using vuveza::test::FindOverlay;
using vuveza::test::IsDark;
using vuveza::test::IsGreen;
using vuveza::test::Json;
using vuveza::test::Layout;
using vuveza::test::Lines;
using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ReadPng;
using vuveza::test::RgbImage;
using vuveza::test::ToolRun;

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
         {"--size", "96x96"},
         96,
         96,
         false}, // the overlay hides, even with its notes cut
        {PydicomTestFile("MR_small.dcm"), {"--size", "700x300"}, 700, 300, true},
        {PydicomTestFile("JPEG-lossy.dcm"), {"--size", "400x400"}, 400, 400, true},
        {PydicomTestFile("SC_rgb_rle.dcm"), {"--size", "300x500"}, 300, 500, true},
        // The largest square view --size takes.
        {PydicomTestFile("CT_small.dcm"), {"--size", "9458x9458"}, 9458, 9458, true},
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
        {PydicomTestFile("CT_small.dcm"), "96x96", true},
        {PydicomTestFile("CT_small.dcm"), "300x60", true},
        {PydicomTestFile("MR_small.dcm"), "60x300", true},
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
            EXPECT_NE(lines[0].find("nor in any view of its shape up to the largest, "),
                      std::string::npos)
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

// JPEG-LS (by CharLS) and DCMTK's lossless JPEG decoder (on a colour image) give the very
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
    // At 96 x 96 the CT's overlay hides, so the pictures are the images alone.
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
    file.getDataset()->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME1");
    ASSERT_TRUE(file.saveFile(Scratch("mono1.dcm").c_str(), EXS_LittleEndianExplicit).good());
    ASSERT_EQ(Run({"--size", "96x96", "-d", Scratch("out"), PydicomTestFile("CT_small.dcm"),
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

// Label maps are drawn nearest-neighbour, as blocks of their labels: pydicom's one-bit liver
// segmentation shrunk into 256 x 256 keeps black and white alone, and a 16 x 16 map of four
// labels enlarged to 512 x 512 keeps its four greys. The same pictures drawn smooth mix them, and
// any picture enlarged beyond 4 x is drawn as blocks too.
TEST_F(OverlayTool, LabelMapsAndLargeEnlargementsAreDrawnAsBlocks) {
    DcmFileFormat labels;
    DcmDataset& data = *labels.getDataset();
    std::vector<Uint8> pixels(16 * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<Uint8>(60 * ((i / 16 / 3 + i % 16 / 5) % 4));
    for (const auto& [tag, value] : {std::pair{DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.7"},
                                     {DCM_Modality, "SEG"},
                                     {DCM_PhotometricInterpretation, "MONOCHROME2"},
                                     {DCM_SOPInstanceUID, "1.2.3.4"}})
        ASSERT_TRUE(data.putAndInsertString(tag, value).good());
    for (const auto& [tag, value] : {std::pair{DCM_Rows, Uint16(16)},
                                     {DCM_Columns, Uint16(16)},
                                     {DCM_BitsAllocated, Uint16(8)},
                                     {DCM_BitsStored, Uint16(8)},
                                     {DCM_HighBit, Uint16(7)},
                                     {DCM_SamplesPerPixel, Uint16(1)},
                                     {DCM_PixelRepresentation, Uint16(0)}})
        ASSERT_TRUE(data.putAndInsertUint16(tag, value).good());
    ASSERT_TRUE(data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size()).good());
    ASSERT_TRUE(labels.saveFile(Scratch("labels.dcm").c_str(), EXS_LittleEndianExplicit).good());
    data.putAndInsertString(DCM_Modality, "OT");
    ASSERT_TRUE(labels.saveFile(Scratch("picture.dcm").c_str(), EXS_LittleEndianExplicit).good());

    const struct {
        std::string file;
        int size;
        std::string filter;
        bool blocks;
    } cases[] = {
        {Scratch("labels.dcm"), 512, "", true},
        {Scratch("labels.dcm"), 512, "auto", true},
        {Scratch("labels.dcm"), 512, "smooth", false},
        {Scratch("picture.dcm"), 512, "", true}, // 32 x
        {Scratch("picture.dcm"), 64, "", false}, // 4 x
        {Scratch("picture.dcm"), 64, "nearest", true},
        {PydicomTestFile("liver_1frame.dcm"), 256, "", true},
        {PydicomTestFile("liver_1frame.dcm"), 256, "smooth", false},
    };
    // A note that cannot fit the 8 x 8 rectangle the margin leaves: the pictures are the images
    // alone.
    const std::string hidden = Write("hidden.ini", "[General]\nSpaceBetweenRows=0\n"
                                                   "SpaceBetweenColumns=0\n[N]\nTag=0x00100010\n"
                                                   "DefaultValue=\"X\"\nLocation=\"TLC\"\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.size) + " " + c.filter);
        const std::string size = std::to_string(c.size) + "x" + std::to_string(c.size);
        std::vector<std::string> arguments{"--ini",    hidden,
                                           "--size",   size,
                                           "--margin", std::to_string((c.size - 8) / 2),
                                           "-o",       Scratch("out.png"),
                                           c.file};
        if (!c.filter.empty())
            arguments.insert(arguments.end(), {"--filter", c.filter});
        const ToolRun run = Run(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const RgbImage image = ReadPng(Scratch("out.png"));
        std::set<int> greys;
        for (std::size_t i = 0; i < image.rgb.size(); i += 3)
            greys.insert(image.rgb[i]);
        const std::size_t most = c.file == PydicomTestFile("liver_1frame.dcm") ? 2 : 4;
        if (c.blocks)
            EXPECT_LE(greys.size(), most);
        else
            EXPECT_GT(greys.size(), most);
    }
    const ToolRun wrong = Run({"--filter", "cubic", Scratch("labels.dcm")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("--filter wants nearest, smooth or auto, not \"cubic\""),
              std::string::npos)
        << wrong.err;
}

} // namespace

// A file without Samples per Pixel is read as its photometric interpretation has it, says so in
// one line, and gives the picture of the file that has it.
TEST_F(OverlayTool, AMissingSamplesPerPixelIsAssumedAndSaid) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"CT_small.dcm", "has no Samples per Pixel: 1 assumed, as MONOCHROME2 has"},
        {"SC_rgb_rle.dcm", "has no Samples per Pixel: 3 assumed, as RGB has"},
    };
    for (const auto& c : cases) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(PydicomTestFile(c.name).c_str()).good());
        file.getDataset()->findAndDeleteElement(DCM_SamplesPerPixel);
        const std::string without = Scratch(std::string("without-") + c.name);
        ASSERT_TRUE(file.saveFile(without.c_str()).good());
        ASSERT_EQ(
            Run({"--size", "256x256", "-o", Scratch("with.png"), PydicomTestFile(c.name)}).exitCode,
            0);
        const ToolRun run = Run({"--size", "256x256", "-o", Scratch("without.png"), without});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(without + ": " + c.says), std::string::npos) << run.err;
        EXPECT_TRUE(ReadPng(Scratch("without.png")).rgb == ReadPng(Scratch("with.png")).rgb)
            << c.name;
    }
}

// A file whose pixel data lacks values no image is drawn without names them: files made so from
// pydicom's CT and pydicom's own file that holds nothing but its pixel data.
TEST_F(OverlayTool, AnImageWithoutItsSizeOrPhotometricNamesWhatItLacks) {
    const struct {
        std::vector<DcmTagKey> removed;
        const char* says;
    } cases[] = {
        {{DCM_Rows}, "has pixel data but no Rows, so its image cannot be drawn"},
        {{DCM_Columns, DCM_BitsStored}, "has pixel data but no Columns, Bits Stored, so"},
        {{DCM_PhotometricInterpretation}, "has pixel data but no Photometric Interpretation, so"},
    };
    for (const auto& c : cases) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(PydicomTestFile("CT_small.dcm").c_str()).good());
        for (const DcmTagKey& tag : c.removed)
            file.getDataset()->findAndDeleteElement(tag);
        const std::string without = Scratch("without.dcm");
        ASSERT_TRUE(file.saveFile(without.c_str()).good());
        const ToolRun run = Run({"--size", "64x64", "-o", Scratch("without.png"), without});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(without + ": " + c.says), std::string::npos) << run.err;
    }
    const ToolRun bare = Run({"--size", "64x64", "-o", Scratch("bare.png"),
                              PydicomTestFile("meta_missing_tsyntax.dcm")});
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_NE(bare.err.find("has pixel data but no Rows, Columns, Bits Allocated, Bits Stored, "
                            "Photometric Interpretation, so its image cannot be drawn"),
              std::string::npos)
        << bare.err;
}

// Every pixel format the tool decodes or copies itself, on either target: a file gives the very
// picture of its twin (pydicom's files and those make_pixel_formats.py makes: uncompressed, what
// the reference decoder gives, naming its transfer syntax, black where a frame is cut short) and
// says what it assumed or lacks; a float frame gives a picture of its ramp (FrameDecoding holds
// the pixels to pydicom's on Linux).
TEST_F(OverlayTool, EachPixelFormatIsDrawn) {
    const std::string made = std::string(VUVEZA_PIXEL_FORMATS) + "/";
    // The viewer notes alone: the notes of a file may tell how it is coded (its lossy mark).
    const std::string viewerNotes = Write("viewer-notes.ini", "");
    const auto draw = [&](const std::string& file, int frame, const std::string& png,
                          const std::string& says = "", int center = 0, int width = 4000) {
        const ToolRun run = Run({"--size", "160x120", "--frame", std::to_string(frame), "--wc",
                                 std::to_string(center), "--ww", std::to_string(width), "--ini",
                                 viewerNotes, "-o", Scratch(png), file});
        EXPECT_EQ(run.exitCode, 0) << file << ": " << run.err;
        EXPECT_TRUE(says.empty() || run.err.find(file + ": " + says) != std::string::npos)
            << run.err;
        return ReadPng(Scratch(png));
    };
    const struct {
        std::string file, twin;
        int frame;
        std::string says = {}; // the line about the file
        int center = 0, width = 4000;
    } twins[] = {
        {made + "deflated-frames.dcm", made + "deflated-frames-native.dcm", 2},
        {made + "grey16-rle.dcm", made + "grey16-rle-native.dcm", 1},
        {PydicomTestFile("MR_small_RLE.dcm"), PydicomTestFile("MR_small.dcm"), 1},
        // A deflated data set: the Windows DCMTK is built with zlib.
        {PydicomTestFile("image_dfl.dcm"), Scratch("image_dfl-plain.dcm"), 1},
        // JPEG-LS by CharLS, against what CharLS's own decoder gives (7 bits through a window
        // of their own).
        {made + "jpeg-ls-7bit.dcm", made + "jpeg-ls-7bit-native.dcm", 1, "", 64, 128},
        {made + "jpeg-ls-near.dcm", made + "jpeg-ls-near-native.dcm", 2},
        {made + "jpeg-ls-rgb-planes.dcm", made + "jpeg-ls-rgb-planes-native.dcm", 1},
        // One bit a pixel, packed across frames or each frame compressed on its own, against the
        // same frames a byte a pixel, through a window that tells 0 from 1.
        {made + "bits-one.dcm", made + "bits-one-bytes.dcm", 2, "", 1, 2},
        {made + "bits-one-rle.dcm", made + "bits-one-bytes.dcm", 2, "", 1, 2},
        {made + "bits-one-deflated.dcm", made + "bits-one-bytes.dcm", 3, "", 1, 2},
        {made + "no-transfer-syntax.dcm", made + "no-transfer-syntax-native.dcm", 1,
         "has no transfer syntax in its meta information: Explicit VR Big Endian assumed from its "
         "first elements"},
        {made + "cut-short.dcm", made + "cut-short-native.dcm", 2,
         "has frame 2 cut short: 912 bytes of its 2 KB are missing, and the rows they fall in are "
         "black"},
    };
    {
        // image_dfl.dcm's plain twin, written by DCMTK here.
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(PydicomTestFile("image_dfl.dcm").c_str()).good());
        ASSERT_TRUE(
            file.saveFile(Scratch("image_dfl-plain.dcm").c_str(), EXS_LittleEndianExplicit).good());
    }
    for (const auto& t : twins)
        EXPECT_TRUE(draw(t.file, t.frame, "format.png", t.says, t.center, t.width).rgb ==
                    draw(t.twin, t.frame, "twin.png", "", t.center, t.width).rgb)
            << t.file;
    // JPEG XL made by cjxl, lossless and lossy, against what libjxl's own djxl makes of it; the
    // Windows build has no libjxl and names the file.
    for (const char* name : {"jxl-lossless", "jxl-lossy"}) {
        const std::string file = made + name + ".dcm";
#if defined(_WIN32)
        const ToolRun run = Run({"-o", Scratch("jxl.png"), file});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(file + ": has pixel data compressed as JPEG XL, which the Windows "
                                      "build has no decoder for"),
                  std::string::npos)
            << run.err;
#else
        EXPECT_TRUE(draw(file, 1, "format.png").rgb ==
                    draw(made + name + "-native.dcm", 1, "twin.png").rgb)
            << name;
#endif
    }
    for (const char* name : {"float-windowed.dcm", "float-range.dcm", "double-range.dcm"}) {
        const auto picture = draw(made + name, 1, "float.png");
        ASSERT_EQ(picture.width, 160) << name;
        const auto [darkest, lightest] =
            std::minmax_element(picture.rgb.begin(), picture.rgb.end());
        EXPECT_GT(*lightest - *darkest, 200) << name;
    }
}
