// The PNG encoder of vuveza-overlay: every level and every filter, on pictures that cross its
// block, stored-block and chunk boundaries, gives a standard PNG that libpng and Pillow decode to
// exactly the view's pixels.
#include "RunTool.h"
#include "host/output/PngWriter.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vuveza::host::PngEncoder;
using vuveza::host::PngSettings;
using vuveza::host::ViewBuffer;
using vuveza::host::ViewImage;

// Smooth gradients with noise on top, so every filter has something to predict and the
// differences wrap around; the row padding holds bytes that must never reach the file.
std::unique_ptr<ViewBuffer> Picture(int width, int height, unsigned seed) {
    auto buffer = std::make_unique<ViewBuffer>(width, height);
    ViewImage& view = buffer->View();
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < view.Bytes(); ++i)
        view.pixels[i] = static_cast<std::uint8_t>(random());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = &view.pixels[static_cast<std::size_t>(y) * view.stride + 3 * x];
            if ((x / 7 + y / 5) % 3 != 0) // a third stays noise
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<std::uint8_t>(x * (c + 1) + y * (3 - c) + random() % 4);
        }
    return buffer;
}

// The view's pixels in PNG's order: rows of red, green, blue without padding.
std::vector<std::uint8_t> Rgb(const ViewImage& view) {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            for (int c = 2; c >= 0; --c)
                rgb.push_back(view.pixels[static_cast<std::size_t>(y) * view.stride + 3 * x + c]);
    return rgb;
}

// What libpng reads from the bytes; empty when it refuses them (a bad CRC, Adler-32 or stream).
std::vector<std::uint8_t> DecodeWithLibpng(std::span<const std::uint8_t> png,
                                           const ViewImage& view) {
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&reader, png.data(), png.size()))
        return {};
    EXPECT_EQ(reader.width, static_cast<png_uint_32>(view.width));
    EXPECT_EQ(reader.height, static_cast<png_uint_32>(view.height));
    reader.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&reader);
        return {};
    }
    return rgb;
}

struct Shape {
    int width, height;
};

const char* const kFilters[] = {"none", "sub", "up", "avg", "paeth", "all"};

// 1 x 1; rows padded to 4 bytes; many compression blocks; the widest view there may be.
const Shape kShapes[] = {{1, 1}, {3, 2}, {513, 7}, {64, 2100}, {16384, 3}};

TEST(PngEncoder, EveryLevelAndFilterDecodesToTheViewWithLibpng) {
    PngEncoder encoder; // one encoder for all, as a worker keeps it
    unsigned seed = 1;
    for (const Shape shape : kShapes) {
        const auto picture = Picture(shape.width, shape.height, seed++);
        const ViewImage& view = picture->View();
        const auto expected = Rgb(view);
        for (int level : {0, 1, 4, 9})
            for (const char* filter : kFilters) {
                SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                             " level " + std::to_string(level) + " " + filter);
                const auto png = encoder.Encode(view, PngSettings{level, filter});
                ASSERT_FALSE(png.empty());
                EXPECT_EQ(DecodeWithLibpng(png, view), expected);
            }
    }
}

TEST(PngEncoder, StoredPictureLargerThanOneChunkDecodes) {
    PngEncoder encoder;
    const auto picture = Picture(2400, 2400, 7); // 17 MB of scanlines, more than one IDAT holds
    const ViewImage& view = picture->View();
    const auto png = encoder.Encode(view, PngSettings{0, "none"});
    EXPECT_GT(png.size(), std::size_t{17'000'000});
    EXPECT_EQ(DecodeWithLibpng(png, view), Rgb(view));
}

// A worker keeps its encoder, whose buffers grow with the largest picture it wrote: nothing of
// that picture may change the bytes of the next one.
TEST(PngEncoder, APictureCompressesAlikeAfterALargerOne) {
    const auto small = Picture(600, 480, 11);
    const auto large = Picture(2400, 2400, 12);
    PngEncoder encoder;
    const auto first = encoder.Encode(small->View(), PngSettings{});
    const std::vector<std::uint8_t> alone(first.begin(), first.end());
    ASSERT_FALSE(encoder.Encode(large->View(), PngSettings{}).empty());
    const auto again = encoder.Encode(small->View(), PngSettings{});
    EXPECT_TRUE(std::equal(again.begin(), again.end(), alone.begin(), alone.end()));
}

TEST(PngEncoder, HigherLevelsAreNoLargerAndStoredIsExact) {
    PngEncoder encoder;
    const auto picture = Picture(512, 512, 3);
    const ViewImage& view = picture->View();
    const std::size_t stored = encoder.Encode(view, PngSettings{0, "up"}).size();
    const std::size_t fast = encoder.Encode(view, PngSettings{1, "up"}).size();
    const std::size_t small = encoder.Encode(view, PngSettings{9, "up"}).size();
    // Signature, IHDR, IEND, the IDAT's frame, zlib's header and trailer, 5 bytes a stored block.
    const std::size_t scanlines = 512 * (1 + 3 * 512);
    EXPECT_EQ(stored, 8 + 25 + 12 + 12 + 2 + 4 + scanlines + 5 * ((scanlines + 65534) / 65535));
    EXPECT_LT(fast, stored);
    EXPECT_LE(small, fast);
}

// Pillow is an independent decoder: the same files must give it the same pixels.
TEST(PngEncoder, PillowDecodesEveryLevelAndFilterToTheView) {
    const char* python = "/usr/bin/python3";
    VUVEZA_REQUIRE_INSTALLED(
        std::system((std::string(python) + " -c 'import PIL' 2>/dev/null").c_str()) == 0,
        "python3-pil");
    const vuveza::test::ScratchDirectory folder("png");
    const fs::path& scratch = folder.Path();
    PngEncoder encoder;
    int written = 0;
    for (const Shape shape : {Shape{513, 7}, Shape{64, 2100}}) {
        const auto picture = Picture(shape.width, shape.height, 11);
        const ViewImage& view = picture->View();
        const auto rgb = Rgb(view);
        for (int level : {0, 1, 9})
            for (const char* filter : kFilters) {
                const std::string name = std::to_string(written++);
                const auto png = encoder.Encode(view, PngSettings{level, filter});
                std::ofstream(scratch / (name + ".png"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(png.data()),
                           static_cast<std::streamsize>(png.size()));
                std::ofstream(scratch / (name + ".rgb"), std::ios::binary)
                    .write(reinterpret_cast<const char*>(rgb.data()),
                           static_cast<std::streamsize>(rgb.size()));
            }
    }
    const std::string check =
        "import glob, sys\n"
        "from PIL import Image\n"
        "bad = [p for p in glob.glob(sys.argv[1] + '/*.png')\n"
        "       if Image.open(p).convert('RGB').tobytes() != open(p[:-4] + '.rgb', 'rb').read()]\n"
        "print(' '.join(bad))\n"
        "sys.exit(1 if bad else 0)\n";
    std::ofstream(scratch / "check.py") << check;
    const auto run = vuveza::test::RunTool(
        python, {(scratch / "check.py").string(), scratch.string()}, scratch.string());
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

} // namespace
