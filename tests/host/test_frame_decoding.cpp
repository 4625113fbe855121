// The frames the tool decodes itself, in process: RLE Lossless by its own bounded decoder must
// give exactly the samples pydicom decodes from real files; each pixel format made by
// make_pixel_formats.py must show pydicom's pixels through the window the tool chose; and the
// inputs found by fuzzing DICOM readers end in a picture or a clear reason, never a fault (the
// ASan build runs them with no worker around the reader).
#include "RunTool.h"
#include "host/dicom/CompressedPixels.h"
#include "host/dicom/DicomReadingFunctions.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Frame `frame` of the file as pydicom's pixel_array gives it (pixel_array.py).
std::string PydicomSamples(const std::string& path, int frame, const fs::path& scratch) {
    const std::string out = (scratch / "pixel_array.raw").string();
    const auto run = vuveza::test::RunTool(
        "/usr/bin/python3",
        {VUVEZA_SOURCE_DIR "/tests/host/pixel_array.py", path, std::to_string(frame), out},
        scratch.string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return vuveza::test::Slurp(out);
}

// Frame `frame` as the tool's own decoder hands it to DCMTK.
std::string DecodedSamples(const std::string& path, int frame, std::string* reason) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) {
        *reason = "DCMTK cannot read the file";
        return {};
    }
    OFString uid;
    file.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, uid);
    const auto* own = vuveza::host::FindOwnSyntax(uid.c_str());
    if (own == nullptr) {
        *reason = std::string("no decoder of our own for ") + uid.c_str();
        return {};
    }
    Sint32 frames = 1;
    file.getDataset()->findAndGetSint32(DCM_NumberOfFrames, frames);
    const auto native =
        vuveza::host::DecodeFrameToNative(*file.getDataset(), own->codec, frame, frames, reason);
    const Uint8* bytes = nullptr;
    unsigned long count = 0;
    if (!native || native->findAndGetUint8Array(DCM_PixelData, bytes, &count).bad())
        return {};
    return {reinterpret_cast<const char*>(bytes), count};
}

TEST(FrameDecoding, RleFramesAreTheSamplesPydicomDecodes) {
    VUVEZA_REQUIRE_INSTALLED(fs::exists(vuveza::test::PydicomTestFile("MR_small_RLE.dcm")),
                             "python3-pydicom's test files");
    const vuveza::test::ScratchDirectory scratch("rle");
    const struct {
        const char* name;
        int frame;
    } cases[] = {
        {"MR_small_RLE.dcm", 1},      // 16-bit signed grey
        {"SC_rgb_rle.dcm", 1},        // 8-bit colour
        {"SC_rgb_rle_2frame.dcm", 2}, // the second of two fragments
        {"SC_rgb_rle_16bit_2frame.dcm", 2},
        {"SC_rgb_rle_32bit_2frame.dcm", 2}, // twelve segments
        {"rtdose_rle.dcm", 15},             // 32-bit grey, many frames
    };
    for (const auto& c : cases) {
        const std::string path = vuveza::test::PydicomTestFile(c.name);
        std::string reason;
        const std::string decoded = DecodedSamples(path, c.frame, &reason);
        ASSERT_FALSE(decoded.empty()) << c.name << ": " << reason;
        EXPECT_TRUE(decoded == PydicomSamples(path, c.frame, scratch.Path())) << c.name;
    }
}

// Frame `frame` of a file drawn one view pixel a frame pixel, against pydicom's modality values
// through the window the tool reports (grey), or its samples (colour): within `tolerance` levels
// (float frames are shown through 65,536 steps, so a level may round the other way).
TEST(FrameDecoding, EachFormatShowsPydicomsPixelsThroughTheSameWindow) {
    VUVEZA_REQUIRE_INSTALLED(fs::exists(vuveza::test::PydicomTestFile("MR_small.dcm")),
                             "python3-pydicom's test files");
    vuveza::host::PrepareDicomReading();
    const vuveza::test::ScratchDirectory scratch("formats");
    const auto made = [](const char* name) {
        return std::string(VUVEZA_PIXEL_FORMATS) + "/" + name + ".dcm";
    };
    const auto real = [](const char* name) { return vuveza::test::PydicomTestFile(name); };
    const struct {
        std::string file;
        int frame, tolerance;
        std::string twin = {}; // what pydicom reads instead, where it cannot read the file's pixels
        int blackFrom = -1;    // the first row a frame cut short lacks, drawn black
    } cases[] = {
        {made("float-windowed"), 2, 1}, // the file's window
        {made("float-range"), 1, 1},    // its finite range; NaN and the infinities at the ends
        {made("double-range"), 3, 1},
        {made("grey32-signed"), 1, 0}, // 32-bit samples, rescaled
        {made("grey16-rle"), 1, 0},
        {made("deflated-frames"), 2, 0, made("deflated-frames-native")},
        // JPEG-LS by CharLS (pydicom here has no JPEG-LS decoder: the twins hold what CharLS's
        // own decoder gives): 7 bits stored in 8, near-lossless signed 12 bits, colour planes.
        {made("jpeg-ls-7bit"), 1, 0, made("jpeg-ls-7bit-native")},
        {made("jpeg-ls-near"), 2, 0, made("jpeg-ls-near-native")},
        {made("jpeg-ls-rgb-planes"), 1, 0, made("jpeg-ls-rgb-planes-native")},
        {real("MR_small_jpeg_ls_lossless.dcm"), 1, 0, real("MR_small.dcm")},
        // One bit a pixel: frames packed across byte boundaries, each compressed on its own,
        // and pydicom's segmentations in either byte order.
        {made("bits-one"), 2, 0},
        {made("bits-one-rle"), 3, 0, made("bits-one-rle-native")},
        {made("bits-one-deflated"), 2, 0, made("bits-one-deflated-native")},
        {real("liver_1frame.dcm"), 1, 0},
        {real("liver_expb_1frame.dcm"), 1, 0},
        // Big endian, told from its first headers where the file names no transfer syntax.
        {made("no-transfer-syntax"), 1, 0, made("no-transfer-syntax-native")},
        // Frames cut short: what is there, and black from the first row that is not whole.
        {made("cut-short"), 2, 0, made("cut-short-native"), 18},
        {real("MR_truncated.dcm"), 1, 0, real("MR_small.dcm"), 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " frame " + std::to_string(c.frame));
        std::string reason;
        const auto input = vuveza::host::ReadDicom(c.file, &reason, c.frame);
        ASSERT_TRUE(input) << reason;
        vuveza::host::ViewBuffer view(input->columns, input->rows);
        std::optional<vuveza::host::Window> window;
        ASSERT_TRUE(vuveza::host::RenderImage(
            *input, c.frame, {}, vuveza::host::FilterRequest::Auto, view.View(), &window, &reason))
            << reason;
        const std::string out = (scratch.Path() / "expected.raw").string();
        std::vector<std::string> arguments{VUVEZA_SOURCE_DIR "/tests/host/pixel_array.py",
                                           c.twin.empty() ? c.file : c.twin,
                                           std::to_string(c.frame), out};
        if (window) // grey, through the window; colour as its samples are
            arguments.insert(arguments.end(),
                             {std::to_string(window->center), std::to_string(window->width)});
        const auto run =
            vuveza::test::RunTool("/usr/bin/python3", arguments, scratch.Path().string());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string expected = vuveza::test::Slurp(out);
        const int channels = window ? 1 : 3;
        ASSERT_EQ(expected.size(), std::size_t(input->columns) * input->rows * channels);
        int worst = 0, lit = 0;
        for (int y = 0; y < input->rows; ++y)
            for (int x = 0; x < input->columns; ++x)
                for (int channel = 0; channel < 3; ++channel) {
                    const int shown = view.View().pixels[y * view.View().stride + 3 * x + channel];
                    if (c.blackFrom >= 0 && y >= c.blackFrom) {
                        lit += shown != 0;
                        continue;
                    }
                    const std::size_t at = (std::size_t(y) * input->columns + x) * channels +
                                           (channels == 3 ? 2 - channel : 0); // BGR from RGB
                    worst =
                        std::max(worst, std::abs(shown - static_cast<unsigned char>(expected[at])));
                }
        EXPECT_LE(worst, c.tolerance);
        EXPECT_EQ(lit, 0);
    }
}

// A window taken from the pixels of a frame cut short is that of what is there: the missing
// rows, which read as zeros (-3000 rescaled), do not stretch it (every value held is above
// -2500).
TEST(FrameDecoding, AFrameCutShortTakesItsWindowFromWhatIsThere) {
    vuveza::host::PrepareDicomReading();
    const std::string path = std::string(VUVEZA_PIXEL_FORMATS) + "/cut-short.dcm";
    std::string reason;
    auto input = vuveza::host::ReadDicom(path, &reason, 2);
    ASSERT_TRUE(input) << reason;
    input->windowCenter.reset();
    input->windowWidth.reset();
    const auto window = vuveza::host::ChooseWindow(*input, 2, {});
    ASSERT_TRUE(window);
    EXPECT_GT(window->center - window->width / 2, -2500);
}

// What a finding asked of DCMTK's decoders (read, window from the pixels, draw) ends in a picture
// or a reason.
TEST(FrameDecoding, FuzzFindingsGiveAPictureOrAReason) {
    vuveza::host::PrepareDicomReading();
    const fs::path findings = VUVEZA_SOURCE_DIR "/fuzz/regressions/dicom_file";
    int read = 0;
    for (const auto& entry : fs::directory_iterator(findings)) {
        const std::string path = entry.path().string();
        std::string reason;
        const auto input = vuveza::host::ReadDicom(path, &reason, 1);
        if (!input) {
            EXPECT_FALSE(reason.empty()) << path;
            continue;
        }
        ++read;
        vuveza::host::ChooseWindow(*input, 1, {});
        vuveza::host::ViewBuffer view(256, 256);
        std::optional<vuveza::host::Window> window;
        const bool drawn = vuveza::host::RenderImage(
            *input, 1, {}, vuveza::host::FilterRequest::Auto, view.View(), &window, &reason);
        EXPECT_TRUE(drawn || !reason.empty()) << path;
    }
    EXPECT_GT(read, 0);
}

} // namespace
