#include "ImageRender.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vuveza::overlay {

double FitScale(int viewWidth, int viewHeight, int columns, int rows) {
    if (columns <= 0 || rows <= 0)
        return 1.0;
    return std::min(static_cast<double>(viewWidth) / columns,
                    static_cast<double>(viewHeight) / rows);
}

namespace {

std::unique_ptr<DicomImage> OpenFrame(const DicomInput& input, int frame, std::string* reason) {
    if (!input.hasPixelData) {
        *reason = "has no pixel data";
        return nullptr;
    }
    if (frame > input.frames) {
        *reason =
            "has " + std::to_string(input.frames) + " frame(s), no frame " + std::to_string(frame);
        return nullptr;
    }
    const E_TransferSyntax syntax = input.dataset->getOriginalXfer();
    const DcmXfer coding(syntax);
    if (coding.isEncapsulated() &&
        !DcmCodecList::canChangeCoding(syntax, EXS_LittleEndianExplicit)) {
        *reason = std::string("has pixel data compressed as ") + coding.getXferName() +
                  ", which DCMTK here has no decoder for";
        return nullptr;
    }
    auto image =
        std::make_unique<DicomImage>(input.dataset, syntax, CIF_UsePartialAccessToPixelData,
                                     static_cast<unsigned long>(frame - 1), 1);
    if (image->getStatus() != EIS_Normal) {
        *reason = std::string("has an image DCMTK cannot render (") +
                  DicomImage::getString(image->getStatus()) + ")";
        return nullptr;
    }
    return image;
}

// Sets the window on a monochrome image and reports it.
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

// Bilinear sampling in fixed point: for every output column the two source columns and the
// weight of the second, computed once per image rather than per pixel.
struct Taps {
    std::vector<int> first, second, weight; // weight of `second`, 0..256
};

Taps MakeTaps(int outputLength, int sourceLength, double scale) {
    Taps taps;
    taps.first.resize(outputLength);
    taps.second.resize(outputLength);
    taps.weight.resize(outputLength);
    for (int i = 0; i < outputLength; ++i) {
        const double at = std::clamp((i + 0.5) / scale - 0.5, 0.0, sourceLength - 1.0);
        const int low = static_cast<int>(at);
        taps.first[i] = low;
        taps.second[i] = std::min(low + 1, sourceLength - 1);
        taps.weight[i] = static_cast<int>(std::lround((at - low) * 256));
    }
    return taps;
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

// channels is 1 (grey) or 3 (red, green, blue); the view gets blue, green, red.
void Scale(const std::uint8_t* source, int columns, int rows, int channels, ViewImage& view) {
    const double scale = FitScale(view.width, view.height, columns, rows);
    const int width = std::clamp(static_cast<int>(std::lround(columns * scale)), 1, view.width);
    const int height = std::clamp(static_cast<int>(std::lround(rows * scale)), 1, view.height);
    const int left = (view.width - width) / 2, top = (view.height - height) / 2;
    ClearAround(view, left, top, width, height);
    const Taps across = MakeTaps(width, columns, scale), down = MakeTaps(height, rows, scale);
    const std::size_t sourceStride = static_cast<std::size_t>(columns) * channels;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* upper = source + down.first[y] * sourceStride;
        const std::uint8_t* lower = source + down.second[y] * sourceStride;
        const int wy = down.weight[y];
        std::uint8_t* out = view.pixels + static_cast<std::size_t>(top + y) * view.stride +
                            static_cast<std::size_t>(left) * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            const int a = across.first[x] * channels, b = across.second[x] * channels;
            const int wx = across.weight[x];
            for (int c = 0; c < channels; ++c) {
                const int top2 = upper[a + c] * (256 - wx) + upper[b + c] * wx;
                const int bottom2 = lower[a + c] * (256 - wx) + lower[b + c] * wx;
                const int value = (top2 * (256 - wy) + bottom2 * wy + (1 << 15)) >> 16;
                if (channels == 1)
                    out[0] = out[1] = out[2] = static_cast<std::uint8_t>(value);
                else
                    out[2 - c] = static_cast<std::uint8_t>(value);
            }
        }
    }
}

} // namespace

bool RenderImage(const DicomInput& input, int frame, const WindowRequest& request, ViewImage& view,
                 std::optional<Window>* used, std::string* reason) {
    auto image = OpenFrame(input, frame, reason);
    if (!image)
        return false;
    used->reset();
    if (image->isMonochrome())
        *used = ApplyWindow(*image, input, request);
    const int channels = image->isMonochrome() ? 1 : 3;
    const auto* pixels = static_cast<const std::uint8_t*>(image->getOutputData(8, 0, 0));
    if (pixels == nullptr) {
        *reason = "has pixel data DCMTK cannot turn into an image";
        return false;
    }
    Scale(pixels, static_cast<int>(image->getWidth()), static_cast<int>(image->getHeight()),
          channels, view);
    return true;
}

bool WindowComesFromPixels(const DicomInput& input) {
    return input.hasPixelData && !(input.windowCenter && input.windowWidth);
}

std::optional<Window> ChooseWindow(const DicomInput& input, int frame,
                                   const WindowRequest& request) {
    if (input.windowCenter && input.windowWidth)
        return Window{request.center.value_or(*input.windowCenter),
                      request.width.value_or(*input.windowWidth)};
    std::string ignored;
    auto image = input.hasPixelData ? OpenFrame(input, frame, &ignored) : nullptr;
    if (!image || !image->isMonochrome()) {
        if (request.center && request.width)
            return Window{*request.center, *request.width};
        return std::nullopt;
    }
    return ApplyWindow(*image, input, request);
}

} // namespace vuveza::overlay
