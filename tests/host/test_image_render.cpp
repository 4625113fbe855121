// The picture under the overlay. A monochrome frame is drawn from its stored values through the
// grey level of each value, in double precision for any rescale: its pixels, scaled into a view
// of half its size, must be pydicom's reading of the frame through DICOM's window formulas
// (window_reference.py), and its window the file's, else the span of its values without their
// padding, with or without a picture. A frame DCMTK draws (a Modality LUT, overlay planes, big
// endian) gives DCMTK's rendering of the whole frame, also where it shrinks into the view.
#include "RunTool.h"
#include "host/dicom/CompressedPixels.h"
#include "host/dicom/DicomReadingFunctions.h"
#include "host/image/ImageScaler.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vuveza::host::FilterRequest;
using vuveza::host::ReadDicom;
using vuveza::host::RenderImage;
using vuveza::host::ViewBuffer;
using vuveza::host::Window;
using vuveza::test::PydicomTestFile;

// A frame as a view of exactly half its size, scaled as the tool scales.
std::vector<std::uint8_t> HalfSize(const std::uint8_t* shown, int columns, int rows) {
    ViewBuffer view(columns / 2, rows / 2);
    vuveza::host::ScalePicture({shown, columns, rows, 1},
                               {view.View().pixels, view.View().stride, columns / 2, rows / 2});
    return {view.View().pixels, view.View().pixels + view.View().Bytes()};
}

// DCMTK's rendering of the whole frame with the window the file gives (else its lowest to
// highest value), scaled.
std::vector<std::uint8_t> DcmtkReference(const std::string& path, int frame, Window* window) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile(path.c_str()).good()) << path;
    DcmDataset& data = *file.getDataset();
    DicomImage image(&data, data.getOriginalXfer(), CIF_UsePartialAccessToPixelData,
                     static_cast<unsigned long>(frame - 1), 1);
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
    const auto* shown = static_cast<const std::uint8_t*>(image.getOutputData(8, 0, 0));
    EXPECT_NE(shown, nullptr) << path;
    return HalfSize(shown, static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()));
}

// pydicom's reading of frames through DICOM's formulas (window_reference.py), scaled, with
// their windows; one run for all of them.
struct PydicomReference {
    std::vector<std::uint8_t> pixels;
    Window window;
};

std::vector<PydicomReference>
PydicomReferences(const std::vector<std::pair<std::string, int>>& frames,
                  const vuveza::test::ScratchDirectory& scratch) {
    std::vector<std::string> arguments{VUVEZA_WINDOW_REFERENCE, scratch.Path().string()};
    for (const auto& [path, frame] : frames)
        arguments.insert(arguments.end(), {path, std::to_string(frame)});
    const auto run = vuveza::test::RunTool("/usr/bin/python3", arguments, scratch.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto windows = vuveza::test::Lines(run.out);
    if (run.exitCode != 0 || windows.size() != frames.size())
        return {};
    std::vector<PydicomReference> references;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto json = nlohmann::json::parse(windows[i]);
        std::istringstream pgm(
            vuveza::test::Slurp((scratch.Path() / (std::to_string(i) + ".pgm")).string()));
        std::string magic;
        int columns = 0, rows = 0, top = 0;
        pgm >> magic >> columns >> rows >> top;
        pgm.get();
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(columns) * rows);
        pgm.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size()));
        references.push_back({HalfSize(grey.data(), columns, rows),
                              {json["center"].get<double>(), json["width"].get<double>()}});
    }
    return references;
}

// The tool's picture of the frame at half its size, and its window with and without a picture.
void ExpectThePixels(const std::string& path, int frame, const std::vector<std::uint8_t>& expected,
                     const Window& expectedWindow) {
    std::string reason;
    const auto input = ReadDicom(path, &reason, frame);
    ASSERT_TRUE(input) << reason;
    ViewBuffer view(input->columns / 2, input->rows / 2);
    std::optional<Window> used;
    ASSERT_TRUE(RenderImage(*input, frame, {}, FilterRequest::Auto, view.View(), &used, &reason))
        << reason;
    ASSERT_TRUE(used);
    EXPECT_DOUBLE_EQ(used->center, expectedWindow.center);
    EXPECT_DOUBLE_EQ(used->width, expectedWindow.width);
    const std::vector<std::uint8_t> pixels(view.View().pixels,
                                           view.View().pixels + view.View().Bytes());
    EXPECT_EQ(pixels, expected);
    // The window alone, as --notes without an image takes it.
    const auto chosen = vuveza::host::ChooseWindow(*input, frame, {});
    ASSERT_TRUE(chosen);
    EXPECT_DOUBLE_EQ(chosen->center, expectedWindow.center);
    EXPECT_DOUBLE_EQ(chosen->width, expectedWindow.width);
}

// Each frame's pixels and window are pydicom's.
void ExpectPydicomsPixels(const std::vector<std::pair<std::string, int>>& frames,
                          const vuveza::test::ScratchDirectory& scratch) {
    const auto references = PydicomReferences(frames, scratch);
    ASSERT_EQ(references.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i].first + " frame " + std::to_string(frames[i].second));
        ExpectThePixels(frames[i].first, frames[i].second, references[i].pixels,
                        references[i].window);
    }
}

void ExpectDcmtksPixels(const std::string& path, int frame = 1) {
    SCOPED_TRACE(path + " frame " + std::to_string(frame));
    Window window;
    const auto expected = DcmtkReference(path, frame, &window);
    ExpectThePixels(path, frame, expected, window);
}

// One monochrome image, written in the given transfer syntax.
struct Made {
    const char* name;
    struct Samples {
        Uint16 bitsAllocated, bitsStored, highBit, signedness;
    } samples;
    const char* photometric;
    // The rest, each left out by default.
    struct Has {
        std::optional<double> slope = {}, intercept = {};
        std::optional<double> center = {}, width = {};
        int frames = 1;
        bool modalityLut = false;
        bool overlay = false;
        E_TransferSyntax syntax = EXS_LittleEndianExplicit;
        // Pixel Padding Value, and Range Limit: every 13th sample holds one of them, the
        // others the values of a CT's body.
        std::optional<Sint16> padding = {}, paddingLimit = {};
        const char* function = nullptr; // VOI LUT Function
        const char* shape = nullptr;    // Presentation LUT Shape
    } has = {};
};

// A number as DS text, in as few characters as it needs.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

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
    data.putAndInsertUint16(DCM_BitsAllocated, made.samples.bitsAllocated);
    data.putAndInsertUint16(DCM_BitsStored, made.samples.bitsStored);
    data.putAndInsertUint16(DCM_HighBit, made.samples.highBit);
    data.putAndInsertUint16(DCM_PixelRepresentation, made.samples.signedness);
    if (made.has.frames > 1)
        data.putAndInsertString(DCM_NumberOfFrames, std::to_string(made.has.frames).c_str());
    if (made.has.slope) {
        data.putAndInsertString(DCM_RescaleSlope, Decimal(*made.has.slope).c_str());
        data.putAndInsertString(DCM_RescaleIntercept, Decimal(*made.has.intercept).c_str());
    }
    if (made.has.center) {
        data.putAndInsertString(DCM_WindowCenter, Decimal(*made.has.center).c_str());
        data.putAndInsertString(DCM_WindowWidth, Decimal(*made.has.width).c_str());
    }
    if (made.has.function)
        data.putAndInsertString(DCM_VOILUTFunction, made.has.function);
    if (made.has.shape)
        data.putAndInsertString(DCM_PresentationLUTShape, made.has.shape);
    if (made.has.padding) {
        // Stored as the pixels' representation, US or SS.
        const auto put = [&](const DcmTagKey& tag, Sint16 value) {
            if (made.samples.signedness)
                data.putAndInsertSint16(tag, value);
            else
                data.putAndInsertUint16(tag, static_cast<Uint16>(value));
        };
        put(DCM_PixelPaddingValue, *made.has.padding);
        if (made.has.paddingLimit)
            put(DCM_PixelPaddingRangeLimit, *made.has.paddingLimit);
    }
    if (made.has.modalityLut) {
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
    if (made.has.overlay) {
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
    std::mt19937 random(made.samples.bitsStored * 131 + made.samples.signedness);
    const std::size_t count = std::size_t(kColumns) * kRows * made.has.frames;
    if (made.samples.bitsAllocated == 8) {
        std::vector<Uint8> pixels(count);
        for (auto& pixel : pixels)
            pixel = static_cast<Uint8>(random());
        data.putAndInsertUint8Array(DCM_PixelData, pixels.data(), pixels.size());
    } else {
        std::vector<Uint16> pixels(count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = i % 97 < 5 ? (i % 2 ? 0xFFFF : 0) : static_cast<Uint16>(random());
        // With padding, the values of a CT's body, and the padding far outside them.
        if (made.has.padding)
            for (std::size_t i = 0; i < count; ++i)
                pixels[i] = i % 13 != 0 ? static_cast<Uint16>(100 + i % 1500)
                            : i % 2 != 0 && made.has.paddingLimit
                                ? static_cast<Uint16>(*made.has.paddingLimit)
                                : static_cast<Uint16>(*made.has.padding);
        data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size());
    }
    const std::string path = (scratch.Path() / (std::string(made.name) + ".dcm")).string();
    EXPECT_TRUE(file.saveFile(path.c_str(), made.has.syntax).good()) << path;
    return path;
}

// Every rescale from 1e-12 to 1e6 in double precision: a PET's 5.9e-08 and an RT image's
// 5.6e-06 are not rounded to whole numbers (DCMTK's rendering shows them black); padding is left
// out of the automatic window; LINEAR_EXACT, SIGMOID and the polarity as the file says.
TEST(OverlayImageRender, AMonochromeFrameIsItsValuesThroughTheWindow) {
    vuveza::host::PrepareDicomReading();
    const vuveza::test::ScratchDirectory scratch("render");
    const Made cases[] = {
        {"unsigned12",
         {16, 12, 11, 0},
         "MONOCHROME2",
         {.slope = 2.0, .intercept = -1024.0, .center = 300.0, .width = 1500.0}},
        {"signed12", {16, 12, 11, 1}, "MONOCHROME2"},
        {"signed16", {16, 16, 15, 1}, "MONOCHROME1", {.slope = 0.5, .intercept = 10.0}},
        {"low-high-bit", {16, 10, 13, 0}, "MONOCHROME2", {.center = 500.0, .width = 200.0}},
        {"negative-slope", {16, 16, 15, 0}, "MONOCHROME2", {.slope = -1.0, .intercept = 0.0}},
        {"bytes", {8, 8, 7, 0}, "MONOCHROME2"},
        {"bytes-7", {8, 7, 6, 1}, "MONOCHROME1", {.center = 10.0, .width = 60.0}},
        {"frames",
         {16, 16, 15, 1},
         "MONOCHROME2",
         {.slope = 1.0, .intercept = -1024.0, .frames = 3}},
        {"implicit",
         {16, 12, 11, 1},
         "MONOCHROME2",
         {.center = 40.0, .width = 400.0, .syntax = EXS_LittleEndianImplicit}},
        {"pet-slope", {16, 16, 15, 0}, "MONOCHROME2", {.slope = 5.9e-08, .intercept = 0.0}},
        {"pet-window",
         {16, 16, 15, 0},
         "MONOCHROME2",
         {.slope = 5.9e-08, .intercept = 0.0, .center = 0.0017, .width = 0.0021}},
        {"rt-slope", {16, 16, 15, 0}, "MONOCHROME1", {.slope = 5.6e-06, .intercept = -0.01}},
        {"tiny-slope", {16, 12, 11, 0}, "MONOCHROME2", {.slope = 1e-12, .intercept = 3e-10}},
        {"huge-slope",
         {16, 12, 11, 1},
         "MONOCHROME2",
         {.slope = 1e6, .intercept = -5e8, .center = 1e8, .width = 1.5e9}},
        {"padding",
         {16, 16, 15, 1},
         "MONOCHROME2",
         {.slope = 1.0, .intercept = -1024.0, .padding = -2000}},
        {"padding-range", {16, 12, 11, 0}, "MONOCHROME2", {.padding = 4095, .paddingLimit = 4000}},
        {"linear-exact",
         {16, 12, 11, 0},
         "MONOCHROME2",
         {.slope = 0.25,
          .intercept = 0.0,
          .center = 500.0,
          .width = 300.0,
          .function = "LINEAR_EXACT"}},
        {"sigmoid",
         {16, 12, 11, 1},
         "MONOCHROME2",
         {.center = 0.0, .width = 2000.0, .function = "SIGMOID"}},
        {"inverse-shape",
         {16, 12, 11, 0},
         "MONOCHROME2",
         {.center = 2048.0, .width = 4096.0, .shape = "INVERSE"}},
        {"identity-shape",
         {16, 12, 11, 0},
         "MONOCHROME1",
         {.center = 2048.0, .width = 4096.0, .shape = "IDENTITY"}},
    };
    std::vector<std::pair<std::string, int>> frames;
    for (const auto& made : cases) {
        const std::string path = Write(scratch, made);
        for (int frame = 1; frame <= made.has.frames; ++frame)
            frames.push_back({path, frame});
    }
    // Real files: CTs and MRs windowed from their values or by their window (a CT with padding,
    // an MR with a decimal rescale, a MONOCHROME1 CR with slope 0.684), a deflated one, JPEG 2000
    // frames the tool decodes and JPEG and JPEG-LS frames DCMTK decodes.
    VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(PydicomTestFile("CT_small.dcm")),
                             "python3-pydicom's test files");
    for (const char* name : {"CT_small.dcm", "MR_small.dcm", "MR_small_padded.dcm", "image_dfl.dcm",
                             "JPEG2000.dcm", "MR_small_jp2klossless.dcm", "JPEG-lossy.dcm",
                             "MR_small_jpeg_ls_lossless.dcm", "dicomdirtests/77654033/CR1/6154"})
        frames.push_back({PydicomTestFile(name), 1});
    const std::string rescaled = "/usr/lib/python3/dist-packages/nibabel/nicom/tests/data/"
                                 "decimal_rescale.dcm";
    VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(rescaled), "python3-nibabel's test files");
    frames.push_back({rescaled, 1});
    ExpectPydicomsPixels(frames, scratch);
}

// A frame DCMTK draws, shrunk or not, is DCMTK's rendering of the whole frame.
TEST(OverlayImageRender, AFrameDcmtkDrawsIsItsRenderingOfTheWholeFrame) {
    vuveza::host::PrepareDicomReading();
    const vuveza::test::ScratchDirectory scratch("render");
    const Made cases[] = {
        {"modality-lut", {16, 12, 11, 0}, "MONOCHROME2", {.modalityLut = true}},
        {"overlay", {16, 12, 11, 0}, "MONOCHROME2", {.overlay = true}},
        {"big-endian", {16, 12, 11, 1}, "MONOCHROME2", {.syntax = EXS_BigEndianExplicit}},
    };
    for (const auto& made : cases)
        ExpectDcmtksPixels(Write(scratch, made));
}

} // namespace
