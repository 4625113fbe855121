/*
 * Renders one frame of a DICOM input into a view of blue, green, red bytes, scaled to fit and
 * centred on black. RenderImage opens the frame, through the tool's own decoder or DCMTK's, sets
 * the window if the image is monochrome, takes 8-bit pixels from DCMTK and scales them into the
 * view. ChooseWindow finds a window without drawing and opens the frame only if the file gives
 * none. Reasons are worded as the rest of a sentence whose subject the caller supplies.
 */
#include "ImageRender.h"

#include "CompressedPixels.h"
#include "ImageScaler.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vuveza::overlay {

// aspect is a pixel's height relative to its width. An 800 by 600 view with 400 columns, 200 rows
// and aspect 2 gives min(800 / 400, 600 / 400) = 1.5, so the height decides. Empty pictures get
// 1.0, which avoids a division by zero.
double FitScale(int viewWidth, int viewHeight, int columns, int rows, double aspect) {
    if (columns <= 0 || rows <= 0)
        return 1.0;
    return std::min(static_cast<double>(viewWidth) / columns,
                    static_cast<double>(viewHeight) / (rows * aspect));
}

namespace {

// A frame as DicomImage renders it, with the data set it reads when the tool decoded the frame
// itself (that one is destroyed after the image).
struct OpenedFrame {
    // Must stay declared before image: members are destroyed in reverse order, and the image reads
    // this data set.
    std::unique_ptr<DcmDataset> decoded;
    std::unique_ptr<DicomImage> image;
    DicomImage* operator->() const { return image.get(); }
    explicit operator bool() const { return image != nullptr; }
};

// The name of the file's transfer syntax when nothing here decodes its pixel data, else empty.
std::string UndecodableSyntax(const DicomInput& input, const KnownSyntax* own) {
    // An entry in the tool's own table settles the matter; codec None marks a syntax known by name
    // that has no decoder.
    if (own != nullptr)
        return own->codec == OwnCodec::None ? own->name : "";
    const std::string& uid = input.hostData->TransferSyntaxUid();
    const E_TransferSyntax syntax = input.dataset->getOriginalXfer();
    // DCMTK has no name for a UID it does not know, so the UID itself is reported.
    if (!uid.empty() && DcmXfer(uid.c_str()).getXfer() == EXS_Unknown)
        return "transfer syntax " + uid;
    const DcmXfer coding(syntax);
    // Native pixel data needs no codec. Encapsulated data needs one registered with DCMTK, so
    // registration has to come before this call.
    if (coding.isEncapsulated() && !DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit))
        return coding.getXferName();
    return {};
}

// frame counts from 1 and must not be lower, because frame - 1 is made unsigned below. On failure
// the result tests false and *reason is set.
OpenedFrame OpenFrame(const DicomInput& input, int frame, std::string* reason) {
    OpenedFrame opened;
    if (!input.hasPixelData) {
        *reason = "has no pixel data";
        return opened;
    }
    if (frame > input.frames) {
        *reason =
            "has " + std::to_string(input.frames) + " frame(s), no frame " + std::to_string(frame);
        return opened;
    }
    const KnownSyntax* own = FindOwnSyntax(input.hostData->TransferSyntaxUid());
    if (const std::string name = UndecodableSyntax(input, own); !name.empty()) {
        *reason = "has its pixel data as " + name + ": no decoder";
        return opened;
    }
    DcmDataset* source = input.dataset;
    E_TransferSyntax syntax = input.dataset->getOriginalXfer();
    // DCMTK counts frames from 0, so frame 3 is opened as 2.
    auto first = static_cast<unsigned long>(frame - 1);
    // The decoded data set holds just the wanted frame in native form, so the syntax and the frame
    // index have to change together with the source.
    if (own != nullptr) {
        opened.decoded =
            DecodeFrameToNative(*input.dataset, own->codec, frame, input.frames, reason);
        if (!opened.decoded)
            return opened;
        source = opened.decoded.get();
        syntax = EXS_LittleEndianExplicit;
        first = 0;
    }
    OFString photometric;
    source->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
    const bool monochrome1 = photometric == "MONOCHROME1";
    // Only grey images take the frame's own slope and intercept; colour images go through the
    // plain constructor even when a frame rescale is present.
    if (input.frameRescale && (monochrome1 || photometric == "MONOCHROME2")) {
        // This constructor makes a MONOCHROME2 image whatever the file says.
        opened.image = std::make_unique<DicomImage>(source, syntax, input.frameRescale->slope,
                                                    input.frameRescale->intercept,
                                                    CIF_UsePartialAccessToPixelData, first, 1);
        // Reversing restores the MONOCHROME1 meaning, where the lowest values are the brightest.
        if (monochrome1)
            opened.image->setPolarity(EPP_Reverse);
    } else {
        opened.image =
            std::make_unique<DicomImage>(source, syntax, CIF_UsePartialAccessToPixelData, first, 1);
    }
    // The constructor reports failure through the status only, so the object is dropped to make
    // the result test false.
    if (opened.image->getStatus() != EIS_Normal) {
        *reason = std::string("has an image DCMTK cannot render (") +
                  DicomImage::getString(opened.image->getStatus()) + ")";
        opened.image.reset();
    }
    return opened;
}

// Sets the window on a monochrome image and reports it.
Window ApplyWindow(DicomImage& image, const DicomInput& input, const WindowRequest& request) {
    // The file's window counts only if it has both centre and width; otherwise the range of the
    // frame's pixels is used. The request then replaces each half separately: a file window of
    // 40/400 with a requested width of 80 becomes 40/80. A width under 1 is raised to 1.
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
        // Clears up to the stride, row padding included. With stride 300, left 10 and width 80, it
        // clears 30 bytes before the picture and 300 - 270 = 30 after it.
        std::memset(row(y) + static_cast<std::size_t>(left + width) * 3, 0,
                    static_cast<std::size_t>(view.stride) -
                        static_cast<std::size_t>(left + width) * 3);
    }
}

// channels is 1 (grey) or 3 (red, green, blue); the view gets blue, green, red.
void Scale(const std::uint8_t* source, int columns, int rows, int channels, double aspect,
           ViewImage& view) {
    const double scale = FitScale(view.width, view.height, columns, rows, aspect);
    // Rounding can reach 0 for a very flat picture: 2000 by 1 at scale 0.25 has a height of 0.25,
    // which the clamp turns into 1. The upper limit keeps the picture inside the view.
    const int width = std::clamp(static_cast<int>(std::lround(columns * scale)), 1, view.width);
    const int height =
        std::clamp(static_cast<int>(std::lround(rows * aspect * scale)), 1, view.height);
    // An odd remainder goes to the right and bottom: 5 spare columns leave 2 on the left and 3 on
    // the right.
    const int left = (view.width - width) / 2, top = (view.height - height) / 2;
    ClearAround(view, left, top, width, height);
    ScalePicture({source, columns, rows, channels},
                 {view.pixels + static_cast<std::size_t>(top) * view.stride +
                      static_cast<std::size_t>(left) * 3,
                  view.stride, width, height});
}

} // namespace

// *used stays empty for a colour image, which has no window.
bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request, ViewImage& view,
                 std::optional<Window>* used, std::string* reason) {
    auto image = OpenFrame(input, frame, reason);
    if (!image)
        return false;
    used->reset();
    if (image->isMonochrome())
        *used = ApplyWindow(*image.image, input, request);
    const int channels = image->isMonochrome() ? 1 : 3;
    // Asks for 8 bits a sample, the one frame that was opened, and interleaved colours. The buffer
    // belongs to the DicomImage, so image must outlive the call to Scale.
    const auto* pixels = static_cast<const std::uint8_t*>(image->getOutputData(8, 0, 0));
    if (pixels == nullptr) {
        *reason = "has pixel data DCMTK cannot turn into an image";
        return false;
    }
    Scale(pixels, static_cast<int>(image->getWidth()), static_cast<int>(image->getHeight()),
          channels, input.pixelAspect, view);
    return true;
}

// A recognised syntax without a decoder is named first, as it tells more than the general message.
std::string MissingImageReason(const DicomInput& input) {
    const KnownSyntax* own = FindOwnSyntax(input.hostData->TransferSyntaxUid());
    if (own != nullptr && own->codec == OwnCodec::None)
        return std::string("has its pixel data as ") + own->name + ": no decoder";
    return "has no pixel data, so there is no image to write";
}

// Follows the same rule as ApplyWindow: a file with only a centre or only a width still needs its
// pixels.
bool WindowComesFromPixels(const DicomInput& input) {
    return input.hasPixelData && !(input.windowCenter && input.windowWidth);
}

std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request) {
    // A complete window in the file answers without opening and decoding the frame.
    if (input.windowCenter && input.windowWidth)
        return Window{request.center.value_or(*input.windowCenter),
                      request.width.value_or(*input.windowWidth)};
    std::string ignored;
    auto image = input.hasPixelData ? OpenFrame(input, frame, &ignored) : OpenedFrame();
    // Without a monochrome image there are no pixels to take a range from, so only a request with
    // both halves yields a window. Why the frame did not open is dropped, as the caller gets no
    // reason here.
    if (!image || !image->isMonochrome()) {
        if (request.center && request.width)
            return Window{*request.center, *request.width};
        return std::nullopt;
    }
    return ApplyWindow(*image.image, input, request);
}

} // namespace vuveza::overlay
