#include "host/dicom/DicomReadingFunctions.h"

#include "DataDictionary.h"
#include "platform/utf8_path.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace vuveza::host {

namespace {

// DCMTK reads a file without the "DICM" marker as a bare data set and will then make some sense
// of almost any bytes. A bare data set starts with a low group (command, meta or identifying
// attributes), in either byte order; anything else is not taken for DICOM.
bool LooksLikeDicom(const std::array<unsigned char, 132>& head, std::size_t length) {
    if (length >= 132 && std::memcmp(head.data() + 128, "DICM", 4) == 0)
        return true;
    if (length < 8)
        return false;
    const unsigned little = head[0] | (head[1] << 8);
    const unsigned big = (head[0] << 8) | head[1];
    const auto plausible = [](unsigned group) { return group <= 0x0010 && group % 2 == 0; };
    return plausible(little) || plausible(big);
}

std::string CheckPath(const std::string& path) {
    const auto file = platform::PathFromUtf8(path);
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (error || !std::filesystem::exists(status))
        return error && error != std::errc::no_such_file_or_directory
                   ? "cannot be read (" + error.message() + ")"
                   : "no such file";
    if (std::filesystem::is_directory(status))
        return "is a directory, not a DICOM file (-r draws the files below it)";
    if (!std::filesystem::is_regular_file(status))
        return "is not a regular file";
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    std::array<unsigned char, 132> head{};
    stream.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto length = static_cast<std::size_t>(stream.gcount());
    if (length == 0)
        return "is empty, not a DICOM file";
    if (!LooksLikeDicom(head, length))
        return "is not a DICOM file (no DICM marker and no DICOM element at its start)";
    return {};
}

// The two positive values of a pair (vertical, horizontal) as their ratio.
// The pair is DS (Pixel Spacing) or IS (Pixel Aspect Ratio); both are decimal text, read
// whatever the user's locale.
std::optional<double> Ratio(DcmElement* pair) {
    const auto number = [&](unsigned long position) -> std::optional<double> {
        OFString text;
        double value = 0;
        if (pair == nullptr || pair->getOFString(text, position).bad())
            return std::nullopt;
        const char* end = text.c_str() + text.size();
        const auto parsed = std::from_chars(text.c_str(), end, value);
        if (parsed.ec != std::errc() || parsed.ptr != end)
            return std::nullopt;
        return value;
    };
    const auto vertical = number(0), horizontal = number(1);
    if (!vertical || !horizontal || !(*vertical > 0) || !(*horizontal > 0))
        return std::nullopt;
    const double ratio = *vertical / *horizontal;
    if (!(ratio >= 0.01 && ratio <= 100))
        return std::nullopt;
    return ratio;
}

// Samples per Pixel, when the file leaves it out, as its photometric interpretation has it,
// written into the data set for DCMTK; what was assumed, or "" when nothing could be.
std::string AssumeSamplesPerPixel(DcmDataset& data, Uint16* samples) {
    OFString photometric;
    data.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    const std::string name = photometric.c_str();
    if (name == "MONOCHROME1" || name == "MONOCHROME2" || name == "PALETTE COLOR")
        *samples = 1;
    else if (name == "RGB" || name.starts_with("YBR_"))
        *samples = 3;
    else
        return {};
    data.putAndInsertUint16(DCM_SamplesPerPixel, *samples);
    return "has no Samples per Pixel: " + std::to_string(*samples) + " assumed, as " + name +
           " has";
}

// The frame's own Pixel Spacing (an enhanced image has it in its functional groups) first.
double PixelAspect(const vuveza::host::HostDataSet& data) {
    const auto shown = [&](const DcmTagKey& tag) {
        return data.Find(static_cast<std::uint32_t>(tag.getGroup()) << 16 | tag.getElement());
    };
    if (const auto spacing = Ratio(shown(DCM_PixelSpacing)))
        return *spacing;
    return Ratio(shown(DCM_PixelAspectRatio)).value_or(1.0);
}

} // namespace

void SetUpDcmtk(bool dictionaryFromTable) {
    OFLog::configure(OFLogger::OFF_LOG_LEVEL);
    PlanDataDictionary(dictionaryFromTable);
    MakeDataDictionary();
}

// The SOP classes of segmentations, whose pixels are labels: Segmentation and Label Map
// Segmentation (whose labels a palette colours).
constexpr std::string_view kSegmentationClasses[] = {"1.2.840.10008.5.1.4.1.1.66.4",
                                                     "1.2.840.10008.5.1.4.1.1.66.7"};

std::optional<DicomInput> ReadDicom(const std::string& path, std::string* reason, long frame) {
    MakeDataDictionary();
    if (*reason = CheckPath(path); !reason->empty())
        return std::nullopt;
    DicomInput input;
    input.path = path;
    std::string error;
    input.hostData = vuveza::host::LoadHostDataSet(path, &error, frame);
    if (!input.hostData) {
        // The builder names the file first; the tool's lines already do.
        if (error.starts_with(path + ": "))
            error.erase(0, path.size() + 2);
        *reason = error.starts_with("not ") ? "is " + error : error;
        return std::nullopt;
    }
    input.dataset = &input.hostData->DicomDataset();
    DcmDataset& data = *input.dataset;
    input.hasPixelData = data.tagExistsWithValue(DCM_PixelData) ||
                         data.tagExistsWithValue(DCM_FloatPixelData) ||
                         data.tagExistsWithValue(DCM_DoubleFloatPixelData);
    Uint16 rows = 0, columns = 0;
    if (data.findAndGetUint16(DCM_Rows, rows).good() &&
        data.findAndGetUint16(DCM_Columns, columns).good()) {
        input.rows = rows;
        input.columns = columns;
    }
    if (std::string syntax = input.hostData->AssumedTransferSyntax(); !syntax.empty())
        input.assumed.push_back(std::move(syntax));
    Uint16 samples = 1, bits = 0;
    if (data.findAndGetUint16(DCM_SamplesPerPixel, samples).bad() && input.hasPixelData)
        if (std::string assumed = AssumeSamplesPerPixel(data, &samples); !assumed.empty())
            input.assumed.push_back(std::move(assumed));
    data.findAndGetUint16(DCM_BitsAllocated, bits);
    input.geometry = {rows, columns, samples, bits, false, std::nullopt};
    DcmElement* pixels = nullptr;
    // Float pixels have no Bits Allocated of their own: 32 or 64 by their element.
    if (data.findAndGetElement(DCM_PixelData, pixels).bad()) {
        if (data.findAndGetElement(DCM_FloatPixelData, pixels).good())
            input.geometry.bitsAllocated = 32;
        else if (data.findAndGetElement(DCM_DoubleFloatPixelData, pixels).good())
            input.geometry.bitsAllocated = 64;
    }
    if (pixels != nullptr && pixels->getLengthField() != DCM_UndefinedLength) {
        // A file cut short inside its pixel data (the last value it holds) lacks the end of it.
        const bool last = data.card() != 0 && data.getElement(data.card() - 1) == pixels;
        const std::uint64_t missing = last ? input.hostData->MissingBytes() : 0;
        input.geometry.storedBytes =
            pixels->getLengthField() - std::min<std::uint64_t>(missing, pixels->getLengthField());
        OFString photometric;
        data.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        input.geometry.chromaShared =
            samples == 3 && (photometric == "YBR_FULL_422" || photometric == "YBR_PARTIAL_422");
    }
    input.pixelAspect = PixelAspect(*input.hostData);
    Sint32 frames = 1;
    if (data.findAndGetSint32(DCM_NumberOfFrames, frames).bad() || frames < 1)
        frames = 1;
    input.frames = frames;
    // The window is the frame's: the component's data set holds its functional groups' values.
    const auto shown = [&](const DcmTagKey& tag) {
        return input.hostData->Find(static_cast<std::uint32_t>(tag.getGroup()) << 16 |
                                    tag.getElement());
    };
    Float64 center = 0, width = 0;
    DcmElement* centers = shown(DCM_WindowCenter);
    DcmElement* widths = shown(DCM_WindowWidth);
    if (centers && widths && centers->getFloat64(center, 0).good() &&
        widths->getFloat64(width, 0).good() && std::isfinite(center) && width > 0 &&
        std::isfinite(width)) {
        input.windowCenter = center;
        input.windowWidth = width;
    }
    // DCMTK finds a rescale at the top level or in the shared groups, not in the frame's own.
    Float64 slope = 1, intercept = 0;
    DcmElement* slopes = shown(DCM_RescaleSlope);
    DcmElement* intercepts = shown(DCM_RescaleIntercept);
    if (!data.tagExists(DCM_RescaleSlope) && !data.tagExists(DCM_RescaleIntercept) && slopes &&
        intercepts && slopes->getFloat64(slope, 0).good() &&
        intercepts->getFloat64(intercept, 0).good() && slope != 0) {
        input.frameRescale = DicomInput::Rescale{slope, intercept};
    }
    OFString text;
    if (DcmElement* explanation = shown(DCM_WindowCenterWidthExplanation);
        explanation && explanation->getOFString(text, 0).good())
        input.windowExplanation = text.c_str();
    if (data.findAndGetOFString(DCM_Modality, text).good())
        input.modality = text.c_str();
    OFString sopClass;
    data.findAndGetOFString(DCM_SOPClassUID, sopClass);
    const bool segmentation =
        std::find(std::begin(kSegmentationClasses), std::end(kSegmentationClasses),
                  std::string_view(sopClass.c_str())) != std::end(kSegmentationClasses);
    input.labelMap = segmentation || input.modality == "SEG" || bits == 1;
    return input;
}

} // namespace vuveza::host
