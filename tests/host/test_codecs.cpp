// Compressed pixel data DCMTK here cannot decode, made in the test with Debian's encoders
// (opj_compress, ojph_compress, cjxl) from known pixels, losslessly: each file must give the
// very picture its uncompressed twin gives, through the same window, MONOCHROME1 and colour
// path. Transfer syntaxes nothing here decodes are named.
#include "HostileFiles.h"
#include "PngImage.h"
#include "RunTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using vuveza::test::Element;
using vuveza::test::Item;
using vuveza::test::PutLittle;
using vuveza::test::ToolRun;

// The values run row by row, columns * rows * samples of them. ReadNetpbm relies on bits starting
// at 1 and counts up from there.
struct Picture {
    int columns = 0, rows = 0, samples = 1, bits = 1; // bits stored; 16 allocated above 8
    std::vector<std::uint16_t> values;                // interleaved
    int Bytes() const { return bits > 8 ? 2 : 1; }
};

// A grey ramp with a few sharp edges, or colour bars with a gradient.
Picture MakePicture(int columns, int rows, int samples, int bits) {
    Picture picture{columns, rows, samples, bits, {}};
    picture.bits = bits;
    // With 12 bits top is 4095 and the ramp's factor is 4095 / 200 + 1 = 21. In the first row x =
    // 1 gives 37 * 21 = 777; x = 7 gives 259 * 21 + 2047 = 7486, which wraps at 4096 to 3390.
    // Every seventh column thus makes an edge, and no value leaves the range.
    const int top = (1 << bits) - 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            for (int c = 0; c < samples; ++c)
                picture.values.push_back(static_cast<std::uint16_t>(
                    ((x * 37 + y * 11 + c * 101) * (top / 200 + 1) + (x % 7 == 0 ? top / 2 : 0)) %
                    (top + 1)));
    return picture;
}

// Binary PGM or PPM, big-endian samples above 8 bits, as the encoders read them.
std::string Netpbm(const Picture& picture) {
    // The header's last number is the highest possible value, 4095 for 12 bits, from which a
    // reader learns the depth and whether a sample takes one byte or two.
    std::string out = (picture.samples == 3 ? "P6\n" : "P5\n") + std::to_string(picture.columns) +
                      " " + std::to_string(picture.rows) + "\n" +
                      std::to_string((1 << picture.bits) - 1) + "\n";
    for (std::uint16_t value : picture.values) {
        // High byte first, unlike the DICOM pixel data, which Native writes with PutLittle.
        if (picture.Bytes() == 2)
            out.push_back(static_cast<char>(value >> 8));
        out.push_back(static_cast<char>(value & 0xFF));
    }
    return out;
}

// A binary PGM or PPM as the reference decoders write it.
Picture ReadNetpbm(const std::string& bytes) {
    Picture picture;
    std::istringstream header(bytes);
    // Fields are separated by blanks; a '#' starts a comment to the end of its line.
    const auto field = [&] {
        std::string text;
        // A word that begins with '#' is dropped with the rest of its line, and the next word is
        // tried.
        while (header >> text && text[0] == '#')
            header.ignore(1 << 20, '\n');
        return text;
    };
    const std::string magic = field();
    picture.columns = std::stoi(field());
    picture.rows = std::stoi(field());
    const int top = std::stoi(field());
    // Exactly one blank stands between the header and the samples. Skipping blanks with >> would
    // also eat first samples that happen to have the value of a blank.
    header.get();
    picture.samples = magic == "P6" ? 3 : 1;
    // Finds the smallest depth that holds top: 255 gives 8 bits, 4095 gives 12 and 65535 gives 16.
    while ((1 << picture.bits) - 1 < top)
        ++picture.bits;
    const auto start = static_cast<std::size_t>(header.tellg());
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    const std::size_t count = std::size_t(picture.columns) * picture.rows * picture.samples;
    // Samples cut short give an empty picture, whose count of values then fails the size check in
    // the test.
    if (bytes.size() < start + count * picture.Bytes())
        return {};
    for (std::size_t i = 0; i < count; ++i, at += picture.Bytes())
        picture.values.push_back(picture.Bytes() == 2 ? std::uint16_t(at[0] << 8 | at[1]) : at[0]);
    return picture;
}

// Describes the pixels for both the plain and the compressed file. A 12-bit picture gets 16 bits
// allocated, 12 stored and high bit 11; the closing 0 says that the samples are unsigned.
std::string ImageModule(const Picture& picture, const std::string& photometric, int frames) {
    const auto us = [](std::uint16_t element, std::uint16_t value) {
        std::string v;
        PutLittle(v, value, 2);
        return Element(0x0028, element, "US", v);
    };
    std::string pi = photometric;
    // DICOM values have an even length, so "RGB" and "YBR_RCT" each take a blank at the end.
    if (pi.size() % 2)
        pi.push_back(' ');
    std::string module = us(0x0002, picture.samples) + Element(0x0028, 0x0004, "CS", pi);
    // Left out for a single frame. One digit takes a blank for the even length, so 3 frames are
    // written as "3 ".
    if (frames > 1)
        module += Element(0x0028, 0x0008, "IS", std::to_string(frames) + (frames < 10 ? " " : ""));
    // Planar configuration 0 means interleaved samples, the order in which Picture holds them.
    if (picture.samples == 3)
        module += us(0x0006, 0);
    const int allocated = picture.Bytes() * 8;
    return module + us(0x0010, picture.rows) + us(0x0011, picture.columns) + us(0x0100, allocated) +
           us(0x0101, picture.bits) + us(0x0102, picture.bits - 1) + us(0x0103, 0);
}

// Encoded compresses the frames and hands back what a reference decoder makes of them, Native
// writes such frames uncompressed, and Overlay draws either file. Each test works in a fresh
// directory that goes away with it.
class Codecs : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so it needs a string of our own,
        // which then holds the directory's path.
        std::string pattern = (fs::path(testing::TempDir()) / "vuveza-codecs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override { fs::remove_all(scratch_); }
    std::string Scratch(const std::string& name) const { return scratch_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed on.
        std::ofstream(Scratch(name), std::ios::binary) << bytes;
        return Scratch(name);
    }

    // The uncompressed file of the frames.
    std::string Native(const std::string& name, const std::vector<Picture>& frames,
                       const std::string& photometric) const {
        // Frames follow one another without gaps. The first frame describes them all in the
        // header, so they must agree in size, samples and depth.
        std::string pixels;
        for (const auto& frame : frames)
            for (std::uint16_t value : frame.values)
                PutLittle(pixels, value, frame.Bytes());
        // The padding is for the whole value, not for each frame: one 8-bit grey frame of 61 x 47
        // has 2867 bytes and gets one zero byte.
        if (pixels.size() % 2)
            pixels.push_back('\0');
        return Write(
            name, vuveza::test::DicomFile(
                      vuveza::test::kExplicitLittle,
                      vuveza::test::ModalityAndName("OT", "Codec^Test") +
                          ImageModule(frames[0], photometric, static_cast<int>(frames.size())) +
                          Element(0x7FE0, 0x0010, frames[0].Bytes() == 2 ? "OW" : "OB", pixels)));
    }

    // Runs a codec tool: its path, then its arguments with IN and OUT for the file names.
    void RunCodecTool(const std::vector<std::string>& tool, const std::string& in,
                      const std::string& out) const {
        std::vector<std::string> arguments;
        // IN and OUT are replaced where they are a whole argument, not inside a longer one.
        for (std::size_t a = 1; a < tool.size(); ++a)
            arguments.push_back(tool[a] == "IN" ? in : tool[a] == "OUT" ? out : tool[a]);
        // The tool is started by its path, without a shell or a search through PATH, so tool[0]
        // has to be a full path.
        const ToolRun run = vuveza::test::RunTool(tool[0], arguments, scratch_);
        // A failure is recorded but does not stop the helper; the checks in the test on the
        // decoded frames decide whether to go on.
        EXPECT_EQ(run.exitCode, 0) << tool[0] << ": " << run.err << run.out;
    }

    // The frames encoded one by one with `encoder` into files ending in `suffix`, one fragment
    // each, under transfer syntax `uid`; *decoded gets what the reference decoder makes of them.
    std::string Encoded(const std::string& name, const std::vector<Picture>& frames,
                        const std::string& photometric, const std::string& uid,
                        const std::vector<std::string>& encoder, const std::string& suffix,
                        const std::vector<std::string>& decoder, std::vector<Picture>* decoded) {
        // Encapsulated pixel data begins with an item for the offset table, which may be empty as
        // it is here.
        std::string fragments = Item(0xE000, 0);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // The ending matters: opj_compress and opj_decompress choose the file format by it.
            const std::string netpbm = frames[i].samples == 3 ? ".ppm" : ".pgm";
            const std::string in = Write(name + std::to_string(i) + netpbm, Netpbm(frames[i]));
            const std::string out = Scratch(name + std::to_string(i) + suffix);
            RunCodecTool(encoder, in, out);
            const std::string back = Scratch(name + std::to_string(i) + "-back" + netpbm);
            RunCodecTool(decoder, out, back);
            decoded->push_back(ReadNetpbm(vuveza::test::Slurp(back)));
            std::string codestream = vuveza::test::Slurp(out);
            EXPECT_FALSE(codestream.empty()) << encoder[0];
            // Fragments must have an even length too. The zero byte comes after the end of the
            // codestream and is counted in the item's length.
            if (codestream.size() % 2)
                codestream.push_back('\0');
            fragments += Item(0xE000, static_cast<std::uint32_t>(codestream.size())) + codestream;
        }
        // The pixel data element has the undefined length 0xFFFFFFFF, so a reader finds its end by
        // this delimiter.
        fragments += Item(0xE0DD, 0);
        return Write(
            name + ".dcm",
            vuveza::test::DicomFile(
                uid, vuveza::test::ModalityAndName("OT", "Codec^Test") +
                         ImageModule(frames[0], photometric, static_cast<int>(frames.size())) +
                         Element(0x7FE0, 0x0010, "OB", "", 0xFFFFFFFFu) + fragments));
    }

    ToolRun Overlay(std::vector<std::string> arguments) const {
        // The tool inherits this, so its messages do not depend on the locale of the machine the
        // test runs on.
        setenv("LC_ALL", "C", 1);
        return vuveza::test::RunTool(VUVEZA_OVERLAY_TOOL, arguments, scratch_);
    }

    std::string scratch_;
};

TEST_F(Codecs, LosslessFramesGiveTheUncompressedPicture) {
    // Without a rate or quality option opj_compress works losslessly.
    const std::vector<std::string> openJpeg{"/usr/bin/opj_compress", "-i", "IN", "-o", "OUT"};
    // The option -mct 1 turns on the colour transform, which the YBR_RCT in the compressed file's
    // header stands for.
    const std::vector<std::string> openJpegColour{
        "/usr/bin/opj_compress", "-i", "IN", "-o", "OUT", "-mct", "1"};
    const std::vector<std::string> openJpegBack{"/usr/bin/opj_decompress", "-i", "IN", "-o", "OUT"};
    // Without -reversible true the encoder would use the lossy wavelet.
    const std::vector<std::string> openJph{
        "/usr/bin/ojph_compress", "-i", "IN", "-o", "OUT", "-reversible", "true"};
    const std::vector<std::string> openJphBack{"/usr/bin/ojph_expand", "-i", "IN", "-o", "OUT"};
    // Distance 0 asks cjxl for lossless coding.
    const std::vector<std::string> jpegXl{"/usr/bin/cjxl", "IN", "OUT", "-d", "0", "--quiet"};
    const std::vector<std::string> jpegXlBack{"/usr/bin/djxl", "IN", "OUT", "--quiet"};
    // The two photometric names differ for colour JPEG 2000: decoding undoes the colour transform,
    // so a file marked YBR_RCT has an RGB twin. The encoder's path comes first in its list and is
    // also what the test looks for on disk.
    const struct {
        const char* name;
        std::vector<std::string> encoder;
        const char* suffix;
        std::vector<std::string> decoder; // the reference
        const char* uid;
        int samples, bits, frames;
        const char* photometric; // as the compressed file says
        const char* native;      // as its uncompressed twin says
    } cases[] = {
        {"j2k-grey12", openJpeg, ".j2k", openJpegBack, "1.2.840.10008.1.2.4.90", 1, 12, 1,
         "MONOCHROME2", "MONOCHROME2"},
        {"j2k-mono1", openJpeg, ".j2k", openJpegBack, "1.2.840.10008.1.2.4.91", 1, 8, 1,
         "MONOCHROME1", "MONOCHROME1"},
        {"j2k-rgb", openJpegColour, ".j2k", openJpegBack, "1.2.840.10008.1.2.4.90", 3, 8, 1,
         "YBR_RCT", "RGB"},
        {"j2k-frames", openJpeg, ".j2k", openJpegBack, "1.2.840.10008.1.2.4.90", 1, 16, 3,
         "MONOCHROME2", "MONOCHROME2"},
        {"htj2k-grey12", openJph, ".j2c", openJphBack, "1.2.840.10008.1.2.4.201", 1, 12, 1,
         "MONOCHROME2", "MONOCHROME2"},
        {"htj2k-rgb", openJph, ".j2c", openJphBack, "1.2.840.10008.1.2.4.203", 3, 8, 1, "YBR_RCT",
         "RGB"},
        {"jxl-grey12", jpegXl, ".jxl", jpegXlBack, "1.2.840.10008.1.2.4.110", 1, 12, 1,
         "MONOCHROME2", "MONOCHROME2"},
        {"jxl-grey16", jpegXl, ".jxl", jpegXlBack, "1.2.840.10008.1.2.4.112", 1, 16, 1,
         "MONOCHROME2", "MONOCHROME2"},
        {"jxl-rgb", jpegXl, ".jxl", jpegXlBack, "1.2.840.10008.1.2.4.110", 3, 8, 2, "RGB", "RGB"},
    };
    for (const auto& c : cases) {
        // A missing encoder or decoder fails the test instead of skipping it, and the other cases
        // still run.
        if (!fs::exists(c.encoder[0]) || !fs::exists(c.decoder[0])) {
            ADD_FAILURE() << c.encoder[0] << " or " << c.decoder[0]
                          << " is missing: scripts/setup.sh installs them";
            continue;
        }
        std::vector<Picture> frames, decoded;
        for (int f = 0; f < c.frames; ++f) { // frames of one size, each with values of its own
            Picture frame = MakePicture(61, 47, c.samples, c.bits);
            // MakePicture gives the same picture each time, so every fifth value is moved by 17
            // per frame, wrapping at the depth: in the third 16-bit frame 65530 becomes 65564 -
            // 65536 = 28. A tool that drew the wrong frame would then give another picture.
            for (std::size_t i = 0; i < frame.values.size(); i += 5)
                frame.values[i] =
                    static_cast<std::uint16_t>((frame.values[i] + f * 17) % (1 << c.bits));
            frames.push_back(frame);
        }
        const std::string encoded =
            Encoded(c.name, frames, c.photometric, c.uid, c.encoder, c.suffix, c.decoder, &decoded);
        ASSERT_EQ(decoded.size(), frames.size()) << c.name;
        for (const auto& frame : decoded)
            ASSERT_EQ(frame.values.size(), frames[0].values.size()) << c.name;
        // The twin holds the reference decoder's values, not the ones that were encoded, so the
        // comparison below sets the tool's decoding against the reference's.
        const std::string native = Native(std::string(c.name) + "-native.dcm", decoded, c.native);
        const int shown = c.frames; // the last frame
        // The viewer notes alone: the notes of a file may tell how it is coded (its lossy mark).
        const std::string viewerNotes = Write("viewer-notes.ini", "");
        for (const std::string& file : {native, encoded}) {
            // 244x188 is four times 61 x 47, which keeps the picture's shape. Both files get the
            // same fixed window, so a default window plays no part in the comparison.
            const ToolRun run =
                Overlay({"--size", "244x188", "--frame", std::to_string(shown), "--wc", "1000",
                         "--ww", "3000", "--ini", viewerNotes, "-o", file + ".png", file});
            ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        }
        const auto expected = vuveza::test::ReadPng(native + ".png");
        const auto actual = vuveza::test::ReadPng(encoded + ".png");
        // The width is checked first, because two empty pictures would compare equal as well.
        ASSERT_EQ(actual.width, 244) << c.name;
        // Compared as a bool, so that a difference does not print all the pixel bytes.
        EXPECT_TRUE(actual.rgb == expected.rgb) << c.name;
    }
}

TEST_F(Codecs, SyntaxesNothingDecodesAreNamed) {
    // Lends the files its size and depth for the header; its values are not used, as the one
    // fragment holds just "abcd".
    const Picture picture = MakePicture(8, 8, 1, 8);
    const auto file = [&](const char* name, const char* uid) {
        return Write(
            name, vuveza::test::DicomFile(uid, vuveza::test::ModalityAndName("OT", "No^Decoder") +
                                                   ImageModule(picture, "MONOCHROME2", 1) +
                                                   Element(0x7FE0, 0x0010, "OB", "", 0xFFFFFFFFu) +
                                                   Item(0xE000, 0) + Item(0xE000, 4) + "abcd" +
                                                   Item(0xE0DD, 0)));
    };
    // A syntax with a known name is reported by that name, and one without by its UID, as the last
    // case shows.
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {file("jpip.dcm", "1.2.840.10008.1.2.4.94"),
         "has its pixel data as JPIP referenced: no decoder"},
        {file("mpeg2.dcm", "1.2.840.10008.1.2.4.100"), "has its pixel data as MPEG2"},
        {file("future.dcm", "1.2.840.10008.1.2.4.999"),
         "has its pixel data as transfer syntax 1.2.840.10008.1.2.4.999: no decoder"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Overlay({"-o", Scratch("out.png"), c.path});
        EXPECT_EQ(run.exitCode, 1);
        // The message must name the file right before the reason, so a user with several files can
        // tell which one was refused.
        EXPECT_NE(run.err.find(c.path + ": " + c.says), std::string::npos) << run.err;
    }
}

} // namespace
