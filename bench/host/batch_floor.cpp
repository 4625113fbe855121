// The floor of a batch: the work vuveza-overlay does for each file, written plainly in one loop
// on one thread with no component, no GDI and no locks. DCMTK reads the file and renders the
// frame with its window, a bilinear loop fits it into 512 x 512, FreeType + HarfBuzz draw the
// overlay's CT lines with their shadows (bench/support/FairFloor.h, shapes kept across files),
// and the tool's own encoder (ISA-L) writes the PNG. Every buffer lives across files.
//
// usage: bench_batch_floor OUTDIR FILE...   (run-batch-bench.py compares it with the tool)
#include "host/dicom/DicomReadingFunctions.h"
#include "host/output/PngWriter.h"
#include "support/FairFloor.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using vuveza::bench::Corner;
using vuveza::bench::OverlayLine;

constexpr int kSide = 512;
constexpr int kFontHeight = 18; // where the component's fitting ends for these lines at 512

// The CT lines of config/default.ini: tag, descriptor, corner.
struct Shown {
    DcmTagKey tag;
    const char* descriptor;
    Corner corner;
};
const Shown kLines[] = {
    {DCM_PatientName, "", Corner::TopLeft},
    {DCM_PatientID, "ID: ", Corner::TopLeft},
    {DCM_PatientBirthDate, "Born: ", Corner::TopLeft},
    {DCM_PatientAge, "Age: ", Corner::TopLeft},
    {DCM_InstitutionName, "", Corner::TopRight},
    {DCM_StudyDescription, "", Corner::TopRight},
    {DCM_SeriesDescription, "", Corner::TopRight},
    {DCM_StudyDate, "", Corner::TopRight},
    {DCM_AccessionNumber, "Acc: ", Corner::TopRight},
    {DCM_SeriesNumber, "Se: ", Corner::BottomLeft},
    {DCM_Modality, "", Corner::BottomRight},
    {DCM_SliceThickness, "ST: ", Corner::BottomRight},
    {DCM_SliceLocation, "SL: ", Corner::BottomRight},
    {DCM_KVP, "kV: ", Corner::BottomRight},
    {DCM_ConvolutionKernel, "Kernel: ", Corner::BottomRight},
};

std::u16string Latin1(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Bilinear fit in 8-bit fixed point, letterboxed; grey in, blue-green-red out.
void Fit(const std::uint8_t* source, int columns, int rows, vuveza::host::ViewImage& view) {
    const double scale = std::min(double(kSide) / columns, double(kSide) / rows);
    const int width = std::clamp(int(std::lround(columns * scale)), 1, kSide);
    const int height = std::clamp(int(std::lround(rows * scale)), 1, kSide);
    const int left = (kSide - width) / 2, top = (kSide - height) / 2;
    std::fill_n(view.pixels, view.Bytes(), 0);
    for (int y = 0; y < height; ++y) {
        const double sy = std::clamp((y + 0.5) / scale - 0.5, 0.0, rows - 1.0);
        const int y0 = int(sy), y1 = std::min(y0 + 1, rows - 1), wy = int((sy - y0) * 256);
        std::uint8_t* out = view.pixels + std::size_t(top + y) * view.stride + 3 * left;
        for (int x = 0; x < width; ++x, out += 3) {
            const double sx = std::clamp((x + 0.5) / scale - 0.5, 0.0, columns - 1.0);
            const int x0 = int(sx), x1 = std::min(x0 + 1, columns - 1), wx = int((sx - x0) * 256);
            const auto at = [&](int yy, int xx) { return source[std::size_t(yy) * columns + xx]; };
            const int upper = at(y0, x0) * (256 - wx) + at(y0, x1) * wx;
            const int lower = at(y1, x0) * (256 - wx) + at(y1, x1) * wx;
            out[0] = out[1] = out[2] =
                std::uint8_t((upper * (256 - wy) + lower * wy + (1 << 15)) >> 16);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_batch_floor OUTDIR FILE...\n");
        return 2;
    }
    vuveza::host::PrepareDicomReading();
    vuveza::bench::FairFloor text("Arial", vuveza::bench::ShadowStyle::Outline); // as default.ini
    vuveza::host::PngEncoder encoder;
    vuveza::host::ViewBuffer buffer(kSide, kSide);
    vuveza::host::ViewImage& view = buffer.View();
    std::vector<OverlayLine> lines;
    for (int i = 2; i < argc; ++i) {
        DcmFileFormat file;
        if (!file.loadFile(argv[i]).good())
            return 1;
        DcmDataset& data = *file.getDataset();
        DicomImage image(&data, data.getOriginalXfer(), CIF_UsePartialAccessToPixelData, 0, 1);
        if (image.getStatus() != EIS_Normal)
            return 1;
        double center = 0, width = 0;
        if (data.findAndGetFloat64(DCM_WindowCenter, center).good() &&
            data.findAndGetFloat64(DCM_WindowWidth, width).good())
            image.setWindow(center, width);
        else if (image.setMinMaxWindow())
            image.getWindow(center, width);
        const auto* pixels = static_cast<const std::uint8_t*>(image.getOutputData(8, 0, 0));
        if (pixels == nullptr)
            return 1;
        Fit(pixels, int(image.getWidth()), int(image.getHeight()), view);

        lines.clear();
        for (const Shown& shown : kLines) {
            OFString value;
            data.findAndGetOFStringArray(shown.tag, value);
            lines.push_back({Latin1(shown.descriptor + std::string(value.c_str())), shown.corner});
        }
        char windowCenter[64], windowWidth[64];
        std::snprintf(windowCenter, sizeof windowCenter, "WC: %.2f", center);
        std::snprintf(windowWidth, sizeof windowWidth, "WW: %.2f", width);
        for (const char* viewer : std::initializer_list<const char*>{
                 "Zoom: 400%", "PS: ", "VOI: ", windowCenter, windowWidth})
            lines.push_back({Latin1(viewer), Corner::BottomLeft});
        text.Draw(lines, kFontHeight, {view.pixels, kSide, kSide, std::size_t(view.stride)});

        const auto png = encoder.Encode(view, vuveza::host::PngSettings{});
        const std::string out = std::string(argv[1]) + "/" + std::to_string(i - 2) + ".png";
        std::FILE* stream = std::fopen(out.c_str(), "wb");
        if (stream == nullptr || std::fwrite(png.data(), 1, png.size(), stream) != png.size() ||
            std::fclose(stream) != 0)
            return 1;
    }
    return 0;
}
