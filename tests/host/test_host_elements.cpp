// The host data set's own elements beside the file's, in process, on files written byte by
// byte: the frame shown in the host's private block, the lossy mark a transfer syntax implies
// (the file's own elements winning), and Magnetic Field Strength in gauss given in tesla.
#include "HostileFiles.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "host/dataset/HostElements.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace vuveza::host;
using vuveza::test::DicomFile;
using vuveza::test::Element;
using vuveza::test::Item;
using vuveza::test::kExplicitLittle;
using vuveza::test::ModalityAndName;
using vuveza::test::PutLittle;

using Values = std::map<std::uint32_t, std::optional<std::string>>; // nothing: absent

std::string Padded(std::string text) {
    if (text.size() % 2)
        text.push_back(' ');
    return text;
}

std::string Us(std::uint16_t element, std::uint16_t value) {
    std::string bytes;
    PutLittle(bytes, value, 2);
    return Element(0x0028, element, "US", bytes);
}

// What an image holds beside its pixels, each part in tag order: the elements before the
// image pixel module (groups up to 0027) and those after it (0028,2110 and later).
struct Around {
    std::string before, after;
};

// A 4 x 4 8-bit MONOCHROME2 image of `frames` frames (Number of Frames only above 1) with the
// elements `around` it, native or in one fragment a frame.
std::string Image(const std::string& syntax, const Around& around, int frames = 1,
                  const std::string& fragment = "") {
    std::string body = ModalityAndName("OT", "Host^Elements") + around.before + Us(0x0002, 1) +
                       Element(0x0028, 0x0004, "CS", "MONOCHROME2 ");
    if (frames > 1)
        body += Element(0x0028, 0x0008, "IS", Padded(std::to_string(frames)));
    body += Us(0x0010, 4) + Us(0x0011, 4) + Us(0x0100, 8) + Us(0x0101, 8) + Us(0x0102, 7) +
            Us(0x0103, 0) + around.after;
    if (fragment.empty())
        return DicomFile(
            syntax, body + Element(0x7FE0, 0x0010, "OB",
                                   std::string(16 * static_cast<std::size_t>(frames), '\x40')));
    std::string fragments = Item(0xE000, 0);
    for (int i = 0; i < frames; ++i)
        fragments += Item(0xE000, static_cast<std::uint32_t>(Padded(fragment).size())) +
                     std::string(Padded(fragment));
    return DicomFile(syntax, body + Element(0x7FE0, 0x0010, "OB", "", 0xFFFFFFFFu) + fragments +
                                 Item(0xE0DD, 0));
}

class HostElements : public testing::Test {
protected:
    // The texts the host data set of `bytes` shows for each tag of `expected`, frame `frame`.
    void ExpectValues(const std::string& what, const std::string& bytes, const Values& expected,
                      long frame = 1) {
        SCOPED_TRACE(what);
        const std::string path = (scratch_.Path() / "file.dcm").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        std::string error;
        const auto data = LoadHostDataSet(path, &error, frame);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(data->ReadErrors(), "");
        for (const auto& [tag, value] : expected) {
            DcmElement* element = data->Find(tag);
            OFString text;
            if (element != nullptr)
                element->getOFStringArray(text);
            EXPECT_EQ(element ? std::optional<std::string>(text.c_str()) : std::nullopt, value)
                << std::hex << tag;
        }
        // The component's elements are the same, in tag order.
        const auto& elements = data->DataSet().elements;
        for (std::size_t i = 1; i < elements.Count(); ++i)
            EXPECT_LT(elements.begin[i - 1]->header->tag->GetTag(),
                      elements.begin[i]->header->tag->GetTag());
    }

    vuveza::test::ScratchDirectory scratch_{"host-elements"};
};

constexpr std::uint32_t kCreator = kTagHostPrivateCreator, kShown = kTagFrameShown,
                        kFrames = kTagFramesInImage, kLossy = kTagLossyImageCompression,
                        kMethod = kTagLossyImageCompressionMethod;

TEST_F(HostElements, TheFrameShownIsInTheHostsPrivateBlock) {
    const Around foreign{Element(0x0B01, 0x0010, "LO", "OTHER VENDOR") +
                             Element(0x0B01, 0x1001, "IS", "77") +
                             Element(0x0B01, 0x1102, "IS", "88"),
                         ""};
    const struct {
        const char* what;
        std::string file;
        long frame;
        Values values;
    } cases[] = {
        {"frame 10 of 19",
         Image(kExplicitLittle, {}, 19),
         10,
         {{kCreator, "VUVEZA HOST"}, {kShown, "10"}, {kFrames, "19"}}},
        {"frame 1 of 19", Image(kExplicitLittle, {}, 19), 1, {{kShown, "1"}, {kFrames, "19"}}},
        {"a single frame is no choice",
         Image(kExplicitLittle, {}),
         1,
         {{kCreator, std::nullopt}, {kShown, std::nullopt}, {kFrames, std::nullopt}}},
        // The block is the host's: another creator's elements there are left out, those of
        // the group's other blocks stay.
        {"another creator's block, multi-frame",
         Image(kExplicitLittle, foreign, 3),
         2,
         {{kCreator, "VUVEZA HOST"}, {kShown, "2"}, {0x0B011102, "88"}}},
        {"another creator's block, one frame",
         Image(kExplicitLittle, foreign),
         1,
         {{kCreator, std::nullopt}, {kShown, std::nullopt}, {0x0B011102, "88"}}},
    };
    for (const auto& c : cases)
        ExpectValues(c.what, c.file, c.values, c.frame);
}

TEST_F(HostElements, ALossyTransferSyntaxMarksTheImageWhereTheFileDoesNot) {
    const std::string baseline = "1.2.840.10008.1.2.4.50", jpegLs = "1.2.840.10008.1.2.4.81",
                      jpegXl = "1.2.840.10008.1.2.4.112";
    const auto lossy = [](const char* says, const std::string& methods = "") {
        return Around{"", Element(0x0028, 0x2110, "CS", says) +
                              (methods.empty() ? "" : Element(0x0028, 0x2114, "CS", methods))};
    };
    // The first bytes of JPEG-LS scans (SOI, SOF55, SOS) with NEAR 2 and 0, as dcmcjpls writes
    // them, and of JPEG XL codestreams by cjxl -d 1 (XYB) and -d 0 (the original colours).
    const std::string near2("\xFF\xD8\xFF\xF7\x00\x0B\x08\x00\x30\x00\x40\x01\x01\x11\x00"
                            "\xFF\xDA\x00\x08\x01\x01\x00\x02\x00\x00\xEE",
                            26);
    const std::string near0 = near2.substr(0, 22) + std::string("\x00\x00\x00\xAD", 4);
    const std::string xyb("\xFF\x0A\xCB\x40\x52\x5C\x08\x00\x12\x88\x02\x00", 12);
    const std::string original("\xFF\x0A\xCB\x40\x50\x5C\x08\x08\x02\x01\x00\x98", 12);
    const struct {
        const char* what;
        std::string file;
        std::optional<std::string> said, method;
    } cases[] = {
        {"JPEG baseline without a mark", Image(baseline, {}, 1, "\xFF\xD8"), "01", "ISO_10918_1"},
        {"JPEG extended", Image("1.2.840.10008.1.2.4.51", {}, 1, "\xFF\xD8"), "01", "ISO_10918_1"},
        {"the file's 01 without a method", Image(baseline, lossy("01"), 1, "\xFF\xD8"), "01",
         "ISO_10918_1"},
        {"the file's own 00 wins", Image(baseline, lossy("00"), 1, "\xFF\xD8"), "00", std::nullopt},
        {"the file's own methods win",
         Image(baseline, lossy("01", "ISO_10918_1\\ISO_14495_1 "), 1, "\xFF\xD8"), "01",
         "ISO_10918_1\\ISO_14495_1"},
        {"JPEG-LS near-lossless, NEAR 2", Image(jpegLs, {}, 1, near2), "01", "ISO_14495_1"},
        {"JPEG-LS near-lossless coded with NEAR 0", Image(jpegLs, {}, 1, near0), std::nullopt,
         std::nullopt},
        {"a JPEG-LS scan cut short counts as lossy", Image(jpegLs, {}, 1, near2.substr(0, 18)),
         "01", "ISO_14495_1"},
        {"JPEG 2000", Image("1.2.840.10008.1.2.4.91", {}, 1, "\xFF\x4F\xFF\x51"), "01",
         "ISO_15444_1"},
        {"HTJ2K", Image("1.2.840.10008.1.2.4.203", {}, 1, "\xFF\x4F\xFF\x51"), "01",
         "ISO_15444_15"},
        {"JPEG XL in XYB", Image(jpegXl, {}, 1, xyb), "01", "ISO_18181_1"},
        {"JPEG XL in its original colours", Image(jpegXl, {}, 1, original), std::nullopt,
         std::nullopt},
        {"JPEG XL whose header is cut", Image(jpegXl, {}, 1, original.substr(0, 4)), "01",
         "ISO_18181_1"},
        {"JPEG lossless", Image("1.2.840.10008.1.2.4.70", {}, 1, "\xFF\xD8"), std::nullopt,
         std::nullopt},
        {"JPEG 2000 lossless only", Image("1.2.840.10008.1.2.4.90", {}, 1, "\xFF\x4F\xFF\x51"),
         std::nullopt, std::nullopt},
        {"native pixel data", Image(kExplicitLittle, {}), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        ExpectValues(c.what, c.file, {{kLossy, c.said}, {kMethod, c.method}});
}

// Old MR scanners wrote the field strength in gauss; no magnet reaches 100 T.
TEST_F(HostElements, FieldStrengthInGaussIsGivenInTesla) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"15000", "1.5"}, {"15015 ", "1.5015"}, {"2000", "0.2"}, {"1.5E4 ", "1.5"},
        {"1.5 ", "1.5"},  {"3", "3"},           {"100 ", "100"}, {"7T", "7T"},
    };
    for (const auto& c : cases) {
        const std::string file =
            Image(kExplicitLittle, {Element(0x0018, 0x0087, "DS", Padded(c.stored)), ""});
        ExpectValues(c.stored, file, {{kTagMagneticFieldStrength, c.shown}});
    }
}

} // namespace
