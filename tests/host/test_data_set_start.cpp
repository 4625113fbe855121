// A file that names no transfer syntax (no meta information, or meta information without one)
// is read in the encoding its first element headers make sense in, and says so; DCMTK alone,
// which looks at the first element, misreads some of them. In process, on files written byte by
// byte.
#include "DataSetStart.h"
#include "HostileFiles.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "vuveza/test/InstalledFiles.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace vuveza::test;
using vuveza::host::Encoding;

void Put(std::string& out, std::uint32_t value, int bytes, bool bigEndian) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xFF));
}

// One element with a short-form VR in the encoding.
std::string Encoded(const Encoding& encoding, std::uint16_t group, std::uint16_t element,
                    const char* vr, const std::string& value) {
    std::string out;
    Put(out, group, 2, encoding.bigEndian);
    Put(out, element, 2, encoding.bigEndian);
    if (encoding.implicit) {
        Put(out, static_cast<std::uint32_t>(value.size()), 4, encoding.bigEndian);
    } else {
        out.append(vr, 2);
        Put(out, static_cast<std::uint32_t>(value.size()), 2, encoding.bigEndian);
    }
    return out + value;
}

// A data set of a few elements, the first of them `first`; longer than a preamble.
std::string Body(const Encoding& encoding, const std::string& first) {
    return first + Encoded(encoding, 0x0008, 0x0060, "CS", "OT") +
           Encoded(encoding, 0x0008, 0x1030, "LO", std::string(132, 'D')) +
           Encoded(encoding, 0x0010, 0x0010, "PN", "Told^Encoding ") +
           Encoded(encoding, 0x0010, 0x0020, "LO", "ID-7") +
           Encoded(encoding, 0x0028, 0x0010, "US", std::string("\x01\x02", 2));
}

TEST(DataSetStart, AFileWithoutATransferSyntaxIsReadAsItsFirstHeadersTell) {
    const ScratchDirectory scratch("start");
    const Encoding little, implicit{true, false}, big{false, true};
    // 0x4955 bytes of value: in implicit VR its length's first bytes read "UI", a VR.
    const std::string looksExplicit =
        Encoded(implicit, 0x0008, 0x0005, "", std::string(0x4955, 'I'));
    const struct {
        const char* name;
        std::string file;
        const char* assumed; // empty: nothing is assumed
    } cases[] = {
        {"named",
         DicomFile("1.2.840.10008.1.2.2",
                   Body(big, Encoded(big, 0x0008, 0x0005, "CS", "ISO_IR 100"))),
         ""},
        {"explicit",
         DicomFile("", Body(little, Encoded(little, 0x0008, 0x0005, "CS", "ISO_IR 100"))),
         "has no transfer syntax in its meta information: Explicit VR Little Endian assumed from "
         "its first elements"},
        {"implicit",
         DicomFile("", Body(implicit, Encoded(implicit, 0x0008, 0x0005, "", "ISO_IR 100"))),
         "Implicit VR Little Endian assumed"},
        // A first tag the dictionary knows in neither byte order: DCMTK takes little endian.
        {"big", DicomFile("", Body(big, Encoded(big, 0x0008, 0x0002, "CS", "UNKNOWN "))),
         "Explicit VR Big Endian assumed"},
        {"bare-big", Body(big, Encoded(big, 0x0008, 0x0002, "CS", "UNKNOWN ")),
         "has no meta information: Explicit VR Big Endian assumed from its first elements"},
        // DCMTK takes the length for a VR.
        {"bare-implicit", Body(implicit, looksExplicit), "Implicit VR Little Endian assumed"},
    };
    for (const auto& c : cases) {
        const auto path = (scratch.Path() / (std::string(c.name) + ".dcm")).string();
        std::ofstream(path, std::ios::binary) << c.file;
        std::string error;
        const auto data = vuveza::host::LoadHostDataSet(path, &error);
        ASSERT_TRUE(data) << c.name << ": " << error;
        EXPECT_EQ(data->ReadErrors(), "") << c.name;
        const std::string assumed = data->AssumedTransferSyntax();
        if (*c.assumed == '\0')
            EXPECT_EQ(assumed, "") << c.name;
        else
            EXPECT_NE(assumed.find(c.assumed), std::string::npos) << c.name << ": " << assumed;
        OFString name;
        DcmElement* patient = data->Find(0x00100010);
        ASSERT_NE(patient, nullptr) << c.name;
        EXPECT_TRUE(patient->getOFString(name, 0).good());
        EXPECT_EQ(std::string(name.c_str()), "Told^Encoding") << c.name;
    }
}

// pydicom's files without a transfer syntax, read in the encoding pydicom reads them in: the
// element each shows as pydicom shows it.
TEST(DataSetStart, RealFilesWithoutATransferSyntaxAreReadAsPydicomReadsThem) {
    VUVEZA_REQUIRE_INSTALLED(std::filesystem::exists(PydicomTestFile("rtstruct.dcm")),
                             "python3-pydicom's test files");
    const struct {
        const char* name;
        const char* assumed;
        std::uint32_t tag;
        const char* value; // as pydicom reads it
    } cases[] = {
        {"ExplVR_BigEndNoMeta.dcm",
         "has no meta information: Explicit VR Big Endian assumed from its first elements",
         0x00080013, "161509"},
        {"ExplVR_LitEndNoMeta.dcm", "has no meta information: Explicit VR Little Endian assumed",
         0x00080013, "161509"},
        {"rtstruct.dcm", "has no meta information: Implicit VR Little Endian assumed", 0x00100010,
         "Test^Phantom30sep"},
        {"meta_missing_tsyntax.dcm",
         "has no transfer syntax in its meta information: Implicit VR Little Endian assumed",
         0x7FE00010, nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto data = vuveza::host::LoadHostDataSet(PydicomTestFile(c.name), &error);
        ASSERT_TRUE(data) << c.name << ": " << error;
        EXPECT_EQ(data->ReadErrors(), "") << c.name;
        EXPECT_NE(data->AssumedTransferSyntax().find(c.assumed), std::string::npos)
            << c.name << ": " << data->AssumedTransferSyntax();
        DcmElement* element = data->Find(c.tag);
        ASSERT_NE(element, nullptr) << c.name;
        if (c.value) {
            OFString value;
            EXPECT_TRUE(element->getOFString(value, 0).good());
            EXPECT_EQ(std::string(value.c_str()), c.value) << c.name;
        }
    }
}

// Bytes that make sense in no encoding are left to DCMTK's own guess, and nothing is said.
TEST(DataSetStart, BytesThatMakeNoSenseAssumeNothing) {
    const ScratchDirectory scratch("start");
    const auto path = (scratch.Path() / "noise.dcm").string();
    std::string noise;
    for (int i = 0; i < 64; ++i)
        noise.push_back(static_cast<char>(0xA5 ^ (i * 37)));
    std::ofstream(path, std::ios::binary) << DicomFile("", noise);
    vuveza::host::FileBytes file(path);
    const auto start = vuveza::host::FindDataSetStart(file);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->hasMetaInformation);
    EXPECT_EQ(start->assumed, "");
    EXPECT_EQ(vuveza::host::AssumedSyntaxLine(*start), "");
}

} // namespace
