// The host data set builder reads no value into more memory than its file holds: a value
// whose claimed length runs past the end of the file, or of a deflated data set, is cut to the
// bytes that are there and named in ReadErrors(); a deflated data set reads as its plain twin.
#include "BoundedRead.h"
#include "HostileFiles.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vuveza::host::LoadHostDataSet;
using vuveza::test::DicomFile;
using vuveza::test::Element;
using vuveza::test::kDeflatedExplicitLittle;
using vuveza::test::kExplicitLittle;
using vuveza::test::ModalityAndName;
using vuveza::test::PutLittle;
using vuveza::test::RawDeflate;

const char* kImplicitLittle = "1.2.840.10008.1.2";

// One implicit-VR little-endian element: any length fits its 32-bit length field.
std::string ImplicitElement(std::uint16_t group, std::uint16_t element, const std::string& value,
                            std::uint32_t length) {
    std::string out;
    PutLittle(out, group, 2);
    PutLittle(out, element, 2);
    PutLittle(out, length, 4);
    return out + value;
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

std::uint32_t Tag(std::uint16_t group, std::uint16_t element) {
    return std::uint32_t(group) << 16 | element;
}

TEST(BoundedRead, AValueClaimingMoreThanItsFileHoldsIsCutToWhatIsThere) {
    const vuveza::test::ScratchDirectory scratch("bounded-read");
    const struct Case {
        const char* name;
        std::string file;
        std::uint32_t tag;
        std::uint32_t claimed;
        std::uint32_t kept;
        std::string start; // the value's first bytes
    } cases[] = {
        {"explicit.dcm",
         DicomFile(kExplicitLittle,
                   ModalityAndName("OT", "Cut^Value") +
                       Element(0x4141, 0x4141, "UN", Pattern(100000), 0xBCBCBCBCu)),
         Tag(0x4141, 0x4141), 0xBCBCBCBCu, 100000, Pattern(16)},
        // Every value is loaded while a deflated data set is read: DCMTK asked for the claim.
        {"deflated.dcm", vuveza::test::DeflatedLyingLength(), Tag(0x4141, 0x4141), 0xBCBCBCBCu,
         1u << 20, std::string(16, '\xD5')},
        // The builder reads numbers whole: three doubles and an odd byte are there.
        {"numbers.dcm",
         DicomFile(kImplicitLittle, ImplicitElement(0x0008, 0x0060, "OT", 2) +
                                        ImplicitElement(0x0018, 0x9087, Pattern(25), 0x65480000u)),
         Tag(0x0018, 0x9087), 0x65480000u, 24, Pattern(16)},
        // DCMTK reads a private creator while it still reads the data set.
        {"creator.dcm",
         DicomFile(kImplicitLittle,
                   ImplicitElement(0x0008, 0x0060, "OT", 2) +
                       ImplicitElement(0x0009, 0x0010, Pattern(70000), 0x7FFFFFF0u)),
         Tag(0x0009, 0x0010), 0x7FFFFFF0u, 70000, Pattern(16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto dataSet = LoadHostDataSet(scratch.Write(c.name, c.file), &error);
        ASSERT_NE(dataSet, nullptr) << error;
        char tag[16];
        std::snprintf(tag, sizeof tag, "(%04X,%04X)", c.tag >> 16, c.tag & 0xFFFF);
        EXPECT_NE(dataSet->ReadErrors().find(std::string(tag) + " claims " +
                                             std::to_string(c.claimed) + " bytes"),
                  std::string::npos)
            << dataSet->ReadErrors();
        EXPECT_NE(dataSet->ReadErrors().find("cut to " + std::to_string(c.kept)), std::string::npos)
            << dataSet->ReadErrors();
        DcmElement* cut = dataSet->Find(c.tag);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(cut->getLengthField(), c.kept);
        // What is there is the value's start, and the elements before it are kept.
        std::string start(16, '\0');
        ASSERT_TRUE(cut->getPartialValue(start.data(), 0, 16).good());
        EXPECT_EQ(start, c.start);
        OFString modality;
        EXPECT_TRUE(dataSet->DicomDataset().findAndGetOFString(DCM_Modality, modality).good());
        EXPECT_EQ(modality, "OT");
    }
}

// A short value the file ends inside is loaded whole, into a buffer of its claim: what the
// file lacks reads as zeros (a picture's missing rows black, the same in every run), and the
// read errors count those bytes.
TEST(BoundedRead, TheMissingPartOfAValueTheFileEndsInReadsAsZeros) {
    const vuveza::test::ScratchDirectory scratch("bounded-read");
    const std::string present = Pattern(1000);
    const std::string path = scratch.Write("short.bin", present);
    vuveza::host::HostInputStream stream{OFFilename(path.c_str())};
    std::string buffer(1100, '\xAB'); // as a reused heap block would hold
    EXPECT_EQ(stream.read(buffer.data(), 1100), 1000);
    EXPECT_EQ(buffer.substr(0, 1000), present);
    EXPECT_EQ(buffer.substr(1000), std::string(100, '\0'));
    EXPECT_EQ(stream.MissingBytes(), 100u);

    std::string error;
    const auto dataSet = LoadHostDataSet(
        scratch.Write("cut.dcm",
                      DicomFile(kExplicitLittle, ModalityAndName("MR", "Cut^Pixels") +
                                                     Element(0x7FE0, 0x0010, "OW", present, 8192))),
        &error);
    ASSERT_NE(dataSet, nullptr) << error;
    EXPECT_NE(dataSet->ReadErrors().find("the data ends 7192 bytes short of the value it is in"),
              std::string::npos)
        << dataSet->ReadErrors();
    DcmElement* pixels = dataSet->Find(Tag(0x7FE0, 0x0010));
    ASSERT_NE(pixels, nullptr);
    Uint8* bytes = nullptr;
    ASSERT_TRUE(pixels->getUint8Array(bytes).good());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1000, 7192),
              std::string(7192, '\0'));
}

TEST(BoundedRead, ADeflatedDataSetReadsAsItsPlainTwin) {
    const vuveza::test::ScratchDirectory scratch("bounded-read");
    // Long enough to stay deferred: read from the inflated bytes when it is asked for.
    const std::string pixels = Pattern(300000);
    const std::string body =
        ModalityAndName("OT", "Deflated^Twin") + Element(0x7FE0, 0x0010, "OB", pixels);
    std::string error;
    const auto plain =
        LoadHostDataSet(scratch.Write("plain.dcm", DicomFile(kExplicitLittle, body)), &error);
    ASSERT_NE(plain, nullptr) << error;
    const auto deflated = LoadHostDataSet(
        scratch.Write("deflated.dcm", DicomFile(kDeflatedExplicitLittle, RawDeflate(body))),
        &error);
    ASSERT_NE(deflated, nullptr) << error;
    EXPECT_EQ(deflated->ReadErrors(), "");
    EXPECT_EQ(deflated->TransferSyntaxUid(), kDeflatedExplicitLittle);
    for (const auto* dataSet : {plain.get(), deflated.get()}) {
        DcmElement* value = dataSet->Find(Tag(0x7FE0, 0x0010));
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->getLengthField(), pixels.size());
        Uint8* bytes = nullptr;
        ASSERT_TRUE(value->getUint8Array(bytes).good());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), pixels.size()), pixels);
    }
}

// A deflate stream that breaks off is read up to the break, which the read errors name.
TEST(BoundedRead, ADamagedDeflateStreamIsReadUpToTheDamage) {
    const vuveza::test::ScratchDirectory scratch("bounded-read");
    const std::string whole = ModalityAndName("OT", "Damaged^Deflate");
    // After the flushed block, the bits 1 and 11 start a block of a type that does not exist.
    const std::string damaged = RawDeflate(whole, false) + std::string(8, '\xFF');
    std::string error;
    const auto dataSet = LoadHostDataSet(
        scratch.Write("damaged.dcm", DicomFile(kDeflatedExplicitLittle, damaged)), &error);
    ASSERT_NE(dataSet, nullptr) << error;
    EXPECT_EQ(dataSet->ReadErrors(), "the deflated data set is damaged after " +
                                         std::to_string(whole.size()) +
                                         " bytes (invalid block type)");
    OFString name;
    EXPECT_TRUE(dataSet->DicomDataset().findAndGetOFString(DCM_PatientName, name).good());
    EXPECT_EQ(name, "Damaged^Deflate");
    // Damage before the first element leaves nothing to show.
    EXPECT_EQ(LoadHostDataSet(scratch.Write("garbage.dcm", DicomFile(kDeflatedExplicitLittle,
                                                                     std::string(8, '\xFF'))),
                              &error),
              nullptr);
    EXPECT_NE(error.find("not a readable DICOM file (the deflated data set is damaged after 0 "
                         "bytes (invalid block type))"),
              std::string::npos)
        << error;
}

// A deflated data set of zeros that inflates past what the process may allocate: the read
// stops there with a reason instead of failing the process. (ASan reserves more address space
// than any limit this test could set.)
TEST(BoundedRead, ADeflateBombStopsWhereMemoryEnds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not apply under AddressSanitizer";
#else
    const vuveza::test::ScratchDirectory scratch("bounded-read");
    // The zeros are the value of an element that claims nearly 4 GiB.
    const std::string start =
        ModalityAndName("OT", "Deflate^Bomb") + Element(0x4141, 0x4141, "UN", "", 0xFFFFFFF0u);
    // Flushed blocks refer to nothing before them: 64 copies of 16 MiB of zeros make 1 GiB.
    const std::string block = RawDeflate(std::string(std::size_t(1) << 24, '\0'), false);
    std::string packed = RawDeflate(start, false);
    for (int i = 0; i < 64; ++i)
        packed += block;
    const std::string path = scratch.Write("bomb.dcm", DicomFile(kDeflatedExplicitLittle, packed));
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlim_t limit = rlim_t(384) << 20; // far less than 1 GiB, more than the program
        const rlimit space{limit, limit};
        setrlimit(RLIMIT_AS, &space);
        std::string error;
        const auto dataSet = LoadHostDataSet(path, &error);
        const bool stopped =
            dataSet != nullptr &&
            dataSet->ReadErrors().find("the inflated data set does not fit in memory after ") !=
                std::string::npos;
        _exit(stopped ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

} // namespace
