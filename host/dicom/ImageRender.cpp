#include "host/dicom/DicomReadingFunctions.h"

#include "FloatPixels.h"
#include "GreyLevels.h"
#include "NativeFrames.h"
#include "StoredValues.h"
#include "host/dicom/CompressedPixels.h"
#include "host/dicom/DcmtkParts.h"
#include "host/image/ImageScaler.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace vuveza::host {

namespace {

// Where a frame's pixels are for DicomImage: the file's data set, or the one the tool decoded
// the frame into (destroyed after the image).
struct FrameSource {
    std::unique_ptr<DcmDataset> decoded;
    DcmDataset* dataset = nullptr;
    E_TransferSyntax syntax = EXS_Unknown;
    unsigned long first = 0; // the frame in `dataset`, from 0
};

// What DCMTK's monochrome image library draws (the rest is colour, to DCMTK and here alike).
bool IsMonochrome(DcmDataset& dataset) {
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    return !DrawnByDcmtkColour(photometric.c_str());
}

// The element the component sees for the shown frame: its functional groups' or the file's.
DcmElement* Shown(const DicomInput& input, const DcmTagKey& tag) {
    return input.hostData->Find(static_cast<std::uint32_t>(tag.getGroup()) << 16 |
                                tag.getElement());
}

std::optional<double> NumberOf(DcmElement* element) {
    Float64 number = 0;
    if (element == nullptr || element->getFloat64(number, 0).bad() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// A padding value as the stored values read it: VR US or SS, whichever the writer chose.
std::optional<std::int32_t> StoredNumberOf(DcmElement* element, bool isSigned) {
    Uint16 unsignedValue = 0;
    Sint16 signedValue = 0;
    if (element != nullptr && element->getUint16(unsignedValue).good())
        return isSigned ? static_cast<Sint16>(unsignedValue) : unsignedValue;
    if (element != nullptr && element->getSint16(signedValue).good())
        return isSigned ? signedValue : static_cast<Uint16>(signedValue);
    return std::nullopt;
}

std::string TextOf(DcmElement* element) {
    OFString text;
    if (element == nullptr || element->getOFString(text, 0).bad())
        return {};
    return text.c_str();
}

// How the frame's samples become grey levels (GreyLevels.h), from the frame's data set (which
// the tool may have decoded) and the values the shown frame has; nothing where DCMTK draws the
// frame itself: a colour image, or a Modality LUT, which maps values through a table.
std::optional<GreyLook> LookOf(const DicomInput& input, DcmDataset& frame) {
    Uint16 allocated = 0, stored = 0, high = 0, representation = 0;
    OFString photometric;
    if (!IsMonochrome(frame) || Shown(input, DCM_ModalityLUTSequence) != nullptr ||
        frame.findAndGetUint16(DCM_BitsAllocated, allocated).bad() ||
        frame.findAndGetUint16(DCM_BitsStored, stored).bad() ||
        frame.findAndGetUint16(DCM_HighBit, high).bad() || (allocated != 8 && allocated != 16) ||
        stored == 0 || stored > allocated || high >= allocated || high + 1 < stored)
        return std::nullopt;
    frame.findAndGetUint16(DCM_PixelRepresentation, representation);
    frame.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    GreyLook look;
    look.bitsAllocated = allocated;
    look.bitsStored = stored;
    look.highBit = high;
    look.isSigned = representation == 1;
    // The frame data set's own rescale where it has one (a float frame the tool quantised gives
    // its floats back so), else the shown frame's, which its functional groups may give.
    const auto rescale = [&](const DcmTagKey& tag) {
        DcmElement* own = nullptr;
        return frame.findAndGetElement(tag, own, OFFalse).good() ? own : Shown(input, tag);
    };
    if (const auto slope = NumberOf(rescale(DCM_RescaleSlope)); slope && *slope != 0)
        look.slope = *slope;
    look.intercept = NumberOf(rescale(DCM_RescaleIntercept)).value_or(0);
    const std::string function = TextOf(Shown(input, DCM_VOILUTFunction));
    look.function = function == "LINEAR_EXACT" ? WindowFunction::LinearExact
                    : function == "SIGMOID"    ? WindowFunction::Sigmoid
                                               : WindowFunction::Linear;
    // A Presentation LUT Shape says the polarity where there is one, as DCMTK has it.
    const std::string shape = TextOf(Shown(input, DCM_PresentationLUTShape));
    look.inverse = shape.empty() ? photometric == "MONOCHROME1" : shape == "INVERSE";
    look.paddingLow = StoredNumberOf(Shown(input, DCM_PixelPaddingValue), look.isSigned);
    if (look.paddingLow)
        look.paddingHigh = StoredNumberOf(Shown(input, DCM_PixelPaddingRangeLimit), look.isSigned);
    return look;
}

// The name of the file's transfer syntax when nothing here decodes its pixel data, else empty.
std::string UndecodableSyntax(const DicomInput& input, const KnownSyntax* own) {
    if (own != nullptr)
        return own->codec == OwnCodec::None ? own->name : "";
    const std::string& uid = input.hostData->TransferSyntaxUid();
    const E_TransferSyntax syntax = input.dataset->getOriginalXfer();
    if (!uid.empty() && DcmXfer(uid.c_str()).getXfer() == EXS_Unknown)
        return "transfer syntax " + uid;
    const DcmXfer coding(syntax);
    if (coding.isEncapsulated() && !DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit))
        return coding.getXferName();
    return {};
}

// The window a float frame is quantised for: the request, else the file's, else none (its range).
std::optional<FloatWindow> FloatWindowFor(const DicomInput& input, const WindowRequest& request) {
    const auto center = request.center ? request.center : input.windowCenter;
    const auto width = request.width ? request.width : input.windowWidth;
    if (center && width)
        return FloatWindow{*center, *width};
    return std::nullopt;
}

std::optional<FrameSource> LocateFrame(const DicomInput& input, int frame,
                                       const WindowRequest& request, std::string* reason) {
    if (!input.hasPixelData) {
        *reason = "has no pixel data";
        return std::nullopt;
    }
    if (frame > input.frames) {
        *reason =
            "has " + std::to_string(input.frames) + " frame(s), no frame " + std::to_string(frame);
        return std::nullopt;
    }
    const KnownSyntax* own = FindOwnSyntax(input.hostData->TransferSyntaxUid());
    const E_TransferSyntax syntax = input.dataset->getOriginalXfer();
    std::string missing;
    if (own == nullptr && DecodedByDcmtkCodecs(syntax) &&
        !RequireDcmtkPart(DcmtkPart::Codecs, &missing)) {
        *reason = std::string("has its pixel data as ") + DcmXfer(syntax).getXferName() + ", and " +
                  missing;
        return std::nullopt;
    }
    if (const std::string name = UndecodableSyntax(input, own); !name.empty()) {
        *reason = "has its pixel data as " + name + ": no decoder";
        return std::nullopt;
    }
    FrameSource source;
    source.dataset = input.dataset;
    source.syntax = syntax;
    source.first = static_cast<unsigned long>(frame - 1);
    if (HasFloatPixels(*input.dataset)) {
        source.decoded =
            FloatFrameToNative(*input.dataset, frame, FloatWindowFor(input, request), reason);
        if (!source.decoded)
            return std::nullopt;
        source.dataset = source.decoded.get();
        source.syntax = EXS_LittleEndianExplicit;
        source.first = 0;
    } else if (own != nullptr || CopiedNatively(input.geometry, frame)) {
        source.decoded =
            own != nullptr
                ? DecodeFrameToNative(*input.dataset, own->codec, frame, input.frames, reason)
                : CopyNativeFrame(*input.dataset, input.geometry, frame, reason);
        if (!source.decoded)
            return std::nullopt;
    } else if (DcmXfer(syntax).isEncapsulated() && IsMonochrome(*input.dataset)) {
        // Drawn from its stored values like any other monochrome frame; a frame DCMTK cannot
        // decode alone is left to its image reader, which says why.
        source.decoded = DecodeFrameWithDcmtk(*input.dataset, frame);
    }
    if (source.decoded) {
        source.dataset = source.decoded.get();
        source.syntax = EXS_LittleEndianExplicit;
        source.first = 0;
    }
    OFString photometric;
    source.dataset->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    if (DrawnByDcmtkColour(photometric.c_str()) && !RequireDcmtkPart(DcmtkPart::Colour, &missing)) {
        *reason = "has its pixels as " +
                  (photometric.empty() ? std::string("no photometric interpretation")
                                       : std::string(photometric.c_str())) +
                  ", and " + missing;
        return std::nullopt;
    }
    return source;
}

// The values of the image pixel module DCMTK draws no image without that `dataset` lacks, by
// name ("Rows, Photometric Interpretation"); empty when it has them all.
std::string MissingImageValues(DcmDataset& dataset) {
    static const struct {
        DcmTagKey tag;
        const char* name;
    } kNeeded[] = {{DCM_Rows, "Rows"},
                   {DCM_Columns, "Columns"},
                   {DCM_BitsAllocated, "Bits Allocated"},
                   {DCM_BitsStored, "Bits Stored"},
                   {DCM_PhotometricInterpretation, "Photometric Interpretation"}};
    std::string missing;
    for (const auto& needed : kNeeded)
        if (!dataset.tagExistsWithValue(needed.tag))
            missing += (missing.empty() ? "" : ", ") + std::string(needed.name);
    return missing;
}

// One frame of dataset as DicomImage, read the way the file asks for: with the frame's own
// rescale when only its functional groups give one.
std::unique_ptr<DicomImage> MakeImage(const DicomInput& input, DcmDataset& dataset,
                                      E_TransferSyntax syntax, unsigned long first,
                                      std::string* reason) {
    std::unique_ptr<DicomImage> image;
    OFString photometric;
    dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    const bool monochrome1 = photometric == "MONOCHROME1";
    if (input.frameRescale && (monochrome1 || photometric == "MONOCHROME2")) {
        // This constructor makes a MONOCHROME2 image whatever the file says.
        image = std::make_unique<DicomImage>(&dataset, syntax, input.frameRescale->slope,
                                             input.frameRescale->intercept,
                                             CIF_UsePartialAccessToPixelData, first, 1);
        if (monochrome1)
            image->setPolarity(EPP_Reverse);
    } else {
        image = std::make_unique<DicomImage>(&dataset, syntax, CIF_UsePartialAccessToPixelData,
                                             first, 1);
    }
    if (image->getStatus() != EIS_Normal) {
        const std::string missing = image->getStatus() == EIS_MissingAttribute
                                        ? MissingImageValues(dataset)
                                        : std::string();
        *reason = missing.empty()
                      ? std::string("has an image DCMTK cannot render (") +
                            DicomImage::getString(image->getStatus()) + ")"
                      : "has pixel data but no " + missing + ", so its image cannot be drawn";
        image.reset();
    }
    return image;
}

// Sets the window on a monochrome image DCMTK draws and reports it: DCMTK takes the modality's
// values as whole numbers, and no window narrower than 1.
Window ApplyWindow(DicomImage& image, const DicomInput& input, const WindowRequest& request) {
    Window window;
    if (input.windowCenter && input.windowWidth) {
        window = {*input.windowCenter, *input.windowWidth};
    } else {
        image.setMinMaxWindow();
        image.getWindow(window.center, window.width);
    }
    window.center = request.center.value_or(window.center);
    window.width = std::max(1.0, request.width.value_or(window.width));
    image.setWindow(window.center, window.width);
    return window;
}

// The view is reused from image to image: everything outside the picture's place becomes black.
void ClearAround(ViewImage& view, int left, int top, int width, int height) {
    const auto row = [&](int y) { return view.pixels + static_cast<std::size_t>(y) * view.stride; };
    for (int y = 0; y < view.height; ++y) {
        if (y < top || y >= top + height) {
            std::memset(row(y), 0, static_cast<std::size_t>(view.stride));
            continue;
        }
        std::memset(row(y), 0, static_cast<std::size_t>(left) * 3);
        std::memset(row(y) + static_cast<std::size_t>(left + width) * 3, 0,
                    static_cast<std::size_t>(view.stride) -
                        static_cast<std::size_t>(left + width) * 3);
    }
}

// The picture fitted into the view, centred, its shape kept; the view gets blue, green, red. A
// frame cut short is drawn at the height the file declares, the rows it lacks black.
void Scale(const SourceRows& drawn, const DicomInput& input, FilterRequest filter,
           ViewImage& view) {
    const std::vector<std::uint8_t> black(
        drawn.rows < input.rows ? static_cast<std::size_t>(drawn.columns) * drawn.channels : 0);
    const SourceRows picture =
        black.empty() ? drawn : SourceRows{drawn.columns, input.rows, drawn.channels, [&](int y) {
                                               return y < drawn.rows ? drawn.row(y) : black.data();
                                           }};
    const double aspect = input.pixelAspect;
    const double scale = FitScale(view.width, view.height, picture.columns, picture.rows, aspect);
    const int width =
        std::clamp(static_cast<int>(std::lround(picture.columns * scale)), 1, view.width);
    const int height =
        std::clamp(static_cast<int>(std::lround(picture.rows * aspect * scale)), 1, view.height);
    const int left = (view.width - width) / 2, top = (view.height - height) / 2;
    ClearAround(view, left, top, width, height);
    ScalePicture(picture,
                 {view.pixels + static_cast<std::size_t>(top) * view.stride +
                      static_cast<std::size_t>(left) * 3,
                  view.stride, width, height},
                 ChosenFilter(filter, input.labelMap, double(width) / picture.columns,
                              double(height) / picture.rows));
}

// Whether the view shows the frame with fewer pixels than it has.
bool Shrinks(const DicomInput& input, const ViewImage& view) {
    const double scale =
        FitScale(view.width, view.height, input.columns, input.rows, input.pixelAspect);
    return input.columns > 0 && input.rows > 0 && scale * scale * input.pixelAspect < 1;
}

// out[i] = pixelOf[values[i]]; the pointers are apart (a byte store would otherwise make the
// compiler read them again each time).
void Look(const std::uint16_t* __restrict values, std::size_t count,
          const std::uint8_t* __restrict pixelOf, std::uint8_t* __restrict out) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = pixelOf[values[i]];
}

// A frame's rows as DCMTK shows them, made a band at a time from its stored values through the
// table of the pixel each value gives. A band that cannot be read is black, and Failed() says so.
class ShownRows {
public:
    ShownRows(StoredFrame& frame, const std::vector<std::uint8_t>& pixelOf)
        : frame_(frame), pixelOf_(pixelOf), band_(std::max(1, kBandSamples / frame.Columns())),
          values_(static_cast<std::size_t>(band_) * frame.Columns()), shown_(values_.size()) {}

    const std::uint8_t* Row(int y) {
        if (y < first_ || y >= first_ + count_) {
            first_ = y;
            count_ = std::min(band_, frame_.Rows() - y);
            const std::size_t samples = static_cast<std::size_t>(count_) * frame_.Columns();
            if (frame_.ReadRows(first_, count_, values_.data())) {
                Look(values_.data(), samples, pixelOf_.data(), shown_.data());
            } else {
                failed_ = true;
                std::fill_n(shown_.begin(), samples, 0);
            }
        }
        return shown_.data() + static_cast<std::size_t>(y - first_) * frame_.Columns();
    }

    bool Failed() const { return failed_; }

private:
    static constexpr int kBandSamples = 1 << 16;
    StoredFrame& frame_;
    const std::vector<std::uint8_t>& pixelOf_;
    const int band_;
    std::vector<std::uint16_t> values_;
    std::vector<std::uint8_t> shown_;
    int first_ = 0, count_ = 0;
    bool failed_ = false;
};

// The grey level of each value a frame's samples can have, and the window they show.
struct ValueTable {
    std::vector<std::uint8_t> levels; // levels[sample]
    Window window;
};

// The window of a frame drawn by its look: the file's, else the span of its values (padding
// left out), with what the command line asks for in place of either part.
std::optional<Window> FrameWindow(const DicomInput& input, const GreyLook& look, StoredFrame& frame,
                                  const WindowRequest& request) {
    Window window;
    if (input.windowCenter && input.windowWidth) {
        window = {*input.windowCenter, *input.windowWidth};
    } else if (!(request.center && request.width)) {
        const auto samples = frame.DistinctValues();
        const auto span = samples ? WindowOverValues(look, *samples) : std::nullopt;
        if (!span)
            return std::nullopt;
        window = *span;
    }
    window.center = request.center.value_or(window.center);
    window.width = request.width.value_or(window.width);
    return window;
}

// The levels DCMTK gives a frame whose look is its own (a Modality LUT): a table image of the
// frame's values (StoredValues.h) rendered with the window, holding every value the samples can
// have, or, when the window comes from the frame's lowest and highest values, exactly those the
// frame holds, so that DCMTK finds the same window in it.
std::optional<ValueTable> DcmtkValueTable(const DicomInput& input, StoredFrame& frame,
                                          const WindowRequest& request) {
    std::vector<std::uint16_t> values;
    if ((input.windowCenter && input.windowWidth) || (request.center && request.width)) {
        values.resize(std::size_t(1) << frame.BitsAllocated());
        std::iota(values.begin(), values.end(), 0);
    } else if (auto distinct = frame.DistinctValues()) {
        values = std::move(*distinct);
    } else {
        return std::nullopt;
    }
    const auto dataset = TableImage(*frame.Dataset(), frame.BitsAllocated(), values);
    std::string ignored;
    const auto image = MakeImage(input, *dataset, EXS_LittleEndianExplicit, 0, &ignored);
    if (!image || !image->isMonochrome())
        return std::nullopt;
    ValueTable table;
    table.window = ApplyWindow(*image, input, request);
    const auto* shown = static_cast<const std::uint8_t*>(image->getOutputData(8, 0, 0));
    if (shown == nullptr)
        return std::nullopt;
    table.levels.resize(std::size_t(1) << frame.BitsAllocated());
    for (std::size_t i = 0; i < values.size(); ++i)
        table.levels[values[i]] = shown[i];
    return table;
}

// The table of a frame drawn from its stored values: by its look, else (a Modality LUT) by
// DCMTK's table image when `byDcmtk` allows it.
std::optional<ValueTable> OpenValueTable(const DicomInput& input, StoredFrame& frame,
                                         const WindowRequest& request, bool byDcmtk) {
    if (const auto look = LookOf(input, *frame.Dataset())) {
        const auto window = FrameWindow(input, *look, frame, request);
        if (!window)
            return std::nullopt;
        return ValueTable{GreyLevels(*look, *window), *window};
    }
    return byDcmtk ? DcmtkValueTable(input, frame, request) : std::nullopt;
}

// A monochrome frame drawn from its stored values through its table, in double precision for
// any rescale. A frame DCMTK draws (a Modality LUT) takes its table only when it shrinks into
// the view, where rendering the whole frame would cost more; the pixels are those of DCMTK's
// rendering of the whole frame. False when the frame is not drawn so; the view may then have
// been written to, and is written again.
bool RenderFromStoredValues(const DicomInput& input, const FrameSource& source,
                            const WindowRequest& request, FilterRequest filter, bool shrinks,
                            ViewImage& view, std::optional<Window>* used) {
    auto frame = StoredFrame::Open(*source.dataset, source.syntax, source.first);
    if (!frame)
        return false;
    const auto table = OpenValueTable(input, *frame, request, shrinks);
    if (!table)
        return false;
    ShownRows rows(*frame, table->levels);
    Scale({frame->Columns(), frame->Rows(), 1, [&](int y) { return rows.Row(y); }}, input, filter,
          view);
    if (rows.Failed())
        return false;
    *used = table->window;
    return true;
}

} // namespace

bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request,
                 FilterRequest filter, ViewImage& view, std::optional<Window>* used,
                 std::string* reason) {
    used->reset();
    const auto source = LocateFrame(input, frame, request, reason);
    if (!source)
        return false;
    if (RenderFromStoredValues(input, *source, request, filter, Shrinks(input, view), view, used))
        return true;
    const auto image = MakeImage(input, *source->dataset, source->syntax, source->first, reason);
    if (!image)
        return false;
    if (image->isMonochrome())
        *used = ApplyWindow(*image, input, request);
    const int channels = image->isMonochrome() ? 1 : 3;
    const auto* pixels = static_cast<const std::uint8_t*>(image->getOutputData(8, 0, 0));
    if (pixels == nullptr) {
        *reason = "has pixel data DCMTK cannot turn into an image";
        return false;
    }
    const int columns = static_cast<int>(image->getWidth());
    const std::size_t stride = static_cast<std::size_t>(columns) * channels;
    Scale({columns, static_cast<int>(image->getHeight()), channels,
           [&](int y) { return pixels + y * stride; }},
          input, filter, view);
    return true;
}

std::string MissingImageReason(const DicomInput& input) {
    const KnownSyntax* own = FindOwnSyntax(input.hostData->TransferSyntaxUid());
    if (own != nullptr && own->codec == OwnCodec::None)
        return std::string("has its pixel data as ") + own->name + ": no decoder";
    return "has no pixel data, so there is no image to write";
}

bool WindowComesFromPixels(const DicomInput& input) {
    return input.hasPixelData && !(input.windowCenter && input.windowWidth);
}

std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request) {
    // A colour picture has no window, whatever the file or the command line says of one.
    if (input.hasPixelData && !IsMonochrome(*input.dataset))
        return std::nullopt;
    // A window of at least 1 is drawn as it is, by either way of drawing; no pixel is read.
    const auto center = request.center ? request.center : input.windowCenter;
    const auto width = request.width ? request.width : input.windowWidth;
    if (center && width && *width >= 1 &&
        ((input.windowCenter && input.windowWidth) || (request.center && request.width)))
        return Window{*center, *width};
    std::string ignored;
    const auto source =
        input.hasPixelData ? LocateFrame(input, frame, request, &ignored) : std::nullopt;
    if (auto stored = source ? StoredFrame::Open(*source->dataset, source->syntax, source->first)
                             : std::nullopt) {
        if (const auto look = LookOf(input, *stored->Dataset()))
            return FrameWindow(input, *look, *stored, request);
        if (const auto table = DcmtkValueTable(input, *stored, request))
            return table->window;
    }
    const auto image =
        source ? MakeImage(input, *source->dataset, source->syntax, source->first, &ignored)
               : nullptr;
    if (!image || !image->isMonochrome()) {
        if (request.center && request.width)
            return Window{*request.center, *request.width};
        return std::nullopt;
    }
    return ApplyWindow(*image, input, request);
}

} // namespace vuveza::host
