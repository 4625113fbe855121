// The frames the tool decodes itself, in process: RLE Lossless by its own bounded decoder must
// give exactly the samples pydicom decodes from real files, and the inputs found by fuzzing
// DICOM readers end in a picture or a clear reason, never a fault (the ASan build runs them
// with no worker around the reader).
#include "RunTool.h"
#include "host/dicom/CompressedPixels.h"
#include "host/dicom/DicomReadingFunctions.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
