// The picture under the overlay: a frame that shrinks into the view, drawn from its stored values
// through a table DCMTK renders, must give the very pixels DCMTK's own rendering of the whole
// frame gives, scaled the same way, and the same window, with or without a picture.
#include "host/dicom/CompressedPixels.h"
#include "host/dicom/DicomReadingFunctions.h"
#include "host/image/ImageScaler.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using vuveza::host::FilterRequest;
using vuveza::host::ReadDicom;
using vuveza::host::RenderImage;
using vuveza::host::ViewBuffer;
using vuveza::host::Window;
using vuveza::test::PydicomTestFile;

// What the tool's picture must be: DCMTK renders the whole frame (of the data set the tool's own
// decoder makes, for JPEG 2000) with the window the file gives (else its lowest to highest
// value), and the scaler shrinks it into a view of exactly half its size.
std::vector<std::uint8_t> Reference(const std::string& path, int frame, Window* window) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(path.c_str()).good()) << path;
    DcmDataset* source = file.getDataset();
    OFString syntax;
    file.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, syntax);
    std::unique_ptr<DcmDataset> decoded;
    unsigned long first = static_cast<unsigned long>(frame - 1);
    if (const auto* own = vuveza::host::FindOwnSyntax(syntax.c_str())) {
        std::string reason;
        decoded = vuveza::host::DecodeFrameToNative(*source, own->codec, frame, frame, &reason);
        EXPECT_TRUE(decoded) << reason;
        source = decoded.get();
        first = 0;
    }
    DcmDataset& data = *source;
    DicomImage image(&data, data.getOriginalXfer(), CIF_UsePartialAccessToPixelData, first, 1);
    EXPECT_EQ(image.getStatus(), EIS_Normal) << path;
    Float64 center = 0, width = 0;
    if (data.findAndGetFloat64(DCM_WindowCenter, center).good() &&
        data.findAndGetFloat64(DCM_WindowWidth, width).good()) {
        image.setWindow(center, width);
    } else {
        image.setMinMaxWindow();
        image.getWindow(center, width);
        image.setWindow(center, std::max(1.0, width));
    }
    *window = {center, std::max(1.0, width)};
    const int columns = static_cast<int>(image.getWidth()),
              rows = static_cast<int>(image.getHeight());
    const auto* shown = static_cast<const std::uint8_t*>(image.getOutputData(8, 0, 0));
    EXPECT_NE(shown, nullptr) << path;
    ViewBuffer view(columns / 2, rows / 2);
    vuveza::host::ScalePicture({shown, columns, rows, 1},
                               {view.View().pixels, view.View().stride, columns / 2, rows / 2});
    return {view.View().pixels, view.View().pixels + view.View().Bytes()};
}

void ExpectTheWholeFramesPixels(const std::string& path, int frame = 1) {
    SCOPED_TRACE(path + " frame " + std::to_string(frame));
    Window expectedWindow;
    const auto expected = Reference(path, frame, &expectedWindow);
    std::string reason;
    const auto input = ReadDicom(path, &reason, frame);
    ASSERT_TRUE(input) << reason;
    ViewBuffer view(input->columns / 2, input->rows / 2);
    std::optional<Window> used;
    ASSERT_TRUE(RenderImage(*input, frame, {}, FilterRequest::Auto, view.View(), &used, &reason))
        << reason;
    ASSERT_TRUE(used);
    EXPECT_EQ(used->center, expectedWindow.center);
    EXPECT_EQ(used->width, expectedWindow.width);
    const std::vector<std::uint8_t> pixels(view.View().pixels,
                                           view.View().pixels + view.View().Bytes());
    EXPECT_EQ(pixels, expected);
    // The window alone, as --notes without an image takes it.
    const auto chosen = vuveza::host::ChooseWindow(*input, frame, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->center, expectedWindow.center);
    EXPECT_EQ(chosen->width, expectedWindow.width);
}

// One monochrome image, written in the given transfer syntax.
struct Made {
    const char* name;
    Uint16 bitsAllocated, bitsStored, highBit, signedness;
    const char* photometric;
    std::optional<double> slope, intercept;
    std::optional<double> center, width;
    int frames = 1;
    bool modalityLut = false;
    bool overlay = false;
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
};

std::string Write(const vuveza::test::ScratchDirectory& scratch, const Made& made) {
    constexpr Uint16 kColumns = 96, kRows = 64;
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    data.putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    data.putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
    data.putAndInsertString(DCM_Modality, "OT");
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, made.photometric);
    data.putAndInsertUint16(DCM_Rows, kRows);
    data.putAndInsertUint16(DCM_Columns, kColumns);
    data.putAndInsertUint16(DCM_BitsAllocated, made.bitsAllocated);
    data.putAndInsertUint16(DCM_BitsStored, made.bitsStored);
    data.putAndInsertUint16(DCM_HighBit, made.highBit);
    data.putAndInsertUint16(DCM_PixelRepresentation, made.signedness);
    if (made.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(made.frames).c_str());
    if (made.slope) {
        data.putAndInsertString(DCM_RescaleSlope, std::to_string(*made.slope).c_str());
        data.putAndInsertString(DCM_RescaleIntercept, std::to_string(*made.intercept).c_str());
    }
    if (made.center) {
        data.putAndInsertString(DCM_WindowCenter, std::to_string(*made.center).c_str());
        data.putAndInsertString(DCM_WindowWidth, std::to_string(*made.width).c_str());
    }
    if (made.modalityLut) {
        // 4096 entries from stored value 0, bent so that the output is not a line.
        std::vector<Uint16> lut(4096);
        for (std::size_t i = 0; i < lut.size(); ++i)
            lut[i] = static_cast<Uint16>((i * i) / 1024 + (i % 7) * 3);
        auto* item = new DcmItem;
        const Uint16 descriptor[] = {4096, 0, 16};
        item->putAndInsertUint16Array(DCM_LUTDescriptor, descriptor, 3);
        item->putAndInsertUint16Array(DCM_LUTData, lut.data(), lut.size());
        item->putAndInsertString(DCM_ModalityLUTType, "US");
        data.insertSequenceItem(DCM_ModalityLUTSequence, item);
    }
    if (made.overlay) {
        std::vector<Uint8> plane(kColumns * kRows / 8, 0x0F);
        data.putAndInsertUint16(DcmTagKey(0x6000, 0x0010), kRows);
        data.putAndInsertUint16(DcmTagKey(0x6000, 0x0011), kColumns);
        data.putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
        const Sint16 origin[] = {1, 1};
        data.putAndInsertSint16Array(DcmTagKey(0x6000, 0x0050), origin, 2);
        data.putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 1);
        data.putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 0);
        data.putAndInsertUint8Array(DcmTagKey(0x6000, 0x3000), plane.data(), plane.size());
    }
    // Every bit pattern the samples can take, the bits above the stored ones included, and runs
    // of the extremes.
    std::mt19937 random(made.bitsStored * 131 + made.signedness);
    const std::size_t count = std::size_t(kColumns) * kRows * made.frames;
    if (made.bitsAllocated == 8) {
        std::vector<Uint8> pixels(count);
        for (auto& pixel : pixels)
            pixel = static_cast<Uint8>(random());
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
    } else {
        std::vector<Uint16> pixels(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = i % 97 < 5 ? (i % 2 ? 0xFFFF : 0) : static_cast<Uint16>(random());
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size());
    }
    const std::string path = (scratch.Path() / (std::string(made.name) + ".dcm")).string();
    EXPECT_TRUE(file.saveFile(path.c_str(), made.syntax).good()) << path;
    return path;
}

TEST(OverlayImageRender, AShrunkFrameHasThePixelsOfTheWholeFrameRendered) {
    vuveza::host::PrepareDicomReading();
    const vuveza::test::ScratchDirectory scratch("render");
    const Made cases[] = {
        {"unsigned12", 16, 12, 11, 0, "MONOCHROME2", 2.0, -1024.0, 300.0, 1500.0},
        {"signed12", 16, 12, 11, 1, "MONOCHROME2", {}, {}, {}, {}},
        {"signed16", 16, 16, 15, 1, "MONOCHROME1", 0.5, 10.0, {}, {}},
        {"low-high-bit", 16, 10, 13, 0, "MONOCHROME2", {}, {}, 500.0, 200.0},
        {"negative-slope", 16, 16, 15, 0, "MONOCHROME2", -1.0, 0.0, {}, {}},
        {"bytes", 8, 8, 7, 0, "MONOCHROME2", {}, {}, {}, {}},
        {"bytes-7", 8, 7, 6, 1, "MONOCHROME1", {}, {}, 10.0, 60.0},
        {"modality-lut", 16, 12, 11, 0, "MONOCHROME2", {}, {}, {}, {}, 1, true},
        {"frames", 16, 16, 15, 1, "MONOCHROME2", 1.0, -1024.0, {}, {}, 3},
        {"overlay", 16, 12, 11, 0, "MONOCHROME2", {}, {}, {}, {}, 1, false, true},
        {"implicit",
         16,
         12,
         11,
         1,
         "MONOCHROME2",
         {},
         {},
         40.0,
         400.0,
         1,
         false,
         false,
         EXS_LittleEndianImplicit},
        {"big-endian",
         16,
         12,
         11,
         1,
         "MONOCHROME2",
         {},
         {},
         {},
         {},
         1,
         false,
         false,
         EXS_BigEndianExplicit},
    };
    for (const auto& made : cases) {
        const std::string path = Write(scratch, made);
        for (int frame = 1; frame <= made.frames; ++frame)
            ExpectTheWholeFramesPixels(path, frame);
    }
    // Real files: a CT and MRs windowed from their values or by their window, a deflated one, and
    // JPEG 2000 frames the tool decodes itself.
    VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(PydicomTestFile("CT_small.dcm")),
                             "python3-pydicom's test files");
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_padded.dcm", "image_dfl.dcm",
                             "JPEG2000.dcm", "MR_small_jp2klossless.dcm"})
        ExpectTheWholeFramesPixels(PydicomTestFile(name));
}

} // namespace
