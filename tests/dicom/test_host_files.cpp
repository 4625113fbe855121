// Real DICOM files (Debian's pydicom package) through the DCMTK host data set builder: the
// element values and the decoded names must agree with pydicom, which reads the same files.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "dicom/DataSetView.h"
#include "dicom/ValueClassIdentity.h"
#include "dicom/ValueDisplayFormatting.h"
#include "dicom/ValueToText.h"
#include "host/dataset/HostDataSetBuilder.h"
#include "platform/text.h"
#include "vuveza/test/InstalledFiles.h"

using namespace ORN_dicom;
using namespace vuveza::dicom;
using vuveza::host::LoadHostDataSet;
using vuveza::platform::Utf16ToUtf8;
namespace fs = std::filesystem;

namespace {

// Root of the installed pydicom data, fixed at build time by a macro. The tests look for their
// samples in its test_files and charset_files subdirectories.
const fs::path kPydicomData = VUVEZA_PYDICOM_DATA;

// Strips the blanks and NULs that DICOM uses to pad values to an even length. Leading blanks stay,
// and the argument is a copy, so the caller's text is unchanged.
std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Turns two hex digits into one byte, so "4354" gives "CT". An odd digit at the end is dropped by
// the i + 1 bound, and a pair without any hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Checks only that one sample file and the interpreter exist. Nothing is run here, so a pydicom
// that cannot be imported shows up later, as a null result from RunOracle.
bool HavePydicom() {
    return fs::exists(kPydicomData / "test_files" / "CT_small.dcm") &&
           fs::exists("/usr/bin/python3");
}

// Runs the script once with all the files as arguments and parses what it prints. A pipe that
// cannot be opened or a non-zero exit gives a null value and bad JSON a discarded one, so callers
// must check the type of the result before using it.
nlohmann::json RunOracle(const std::vector<fs::path>& files) {
    std::string command =
        std::string("/usr/bin/python3 ") + VUVEZA_SOURCE_DIR + "/tests/dicom/pydicom_oracle.py";
    for (const fs::path& file : files)
        command += " '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char chunk[4096];
    // The pipe is tested in the loop condition, so a failed popen skips the reading. Otherwise the
    // output is read until fread returns 0, before pclose waits for the script.
    for (std::size_t n; pipe != nullptr && (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    if (pipe == nullptr || pclose(pipe) != 0)
        return nullptr;
    // The false turns parse exceptions off: malformed output comes back as a discarded value, for
    // which is_array() is false.
    return nlohmann::json::parse(output, nullptr, false);
}

// Cuts at the backslash, DICOM's separator between values, and keeps empty parts: "1\" gives "1"
// and "". Empty text gives one empty part, not none, which is why the number check in
// CompareWithOracle handles it separately.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\\', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// Code extensions in DICOM text fall back to the default set at delimiters, and which characters
// delimit depends on the VR. Names add ^ and =, while in LT, ST and UT a backslash is ordinary
// text.
ORN_string_utils::TextDelimiters DelimitersOf(const std::string& vr) {
    using ORN_string_utils::TextDelimiters;
    if (vr == "PN")
        return TextDelimiters::PersonName;
    if (vr == "LT" || vr == "ST" || vr == "UT")
        return TextDelimiters::Lines;
    return TextDelimiters::Values;
}

// Every element pydicom reports must be found with the same VR and the same value.
void CompareWithOracle(const nlohmann::json& file) {
    const std::string path = file["file"];
    SCOPED_TRACE(path);
    std::string error;
    auto dataSet = LoadHostDataSet(path, &error);
    // ASSERT returns from this function only, so after a file that fails to load the calling test
    // still goes on to the next one.
    ASSERT_NE(dataSet, nullptr) << error;
    const TanDicomElementList& elements = dataSet->DataSet().elements;
    const TanDicomElement* charsetElement = FindElement(elements, kTagSpecificCharacterSet);
    std::string charset = charsetElement != nullptr ? ValueToText(*charsetElement) : "";
    // An absent charset element and an empty one are treated alike: both mean the default
    // repertoire.
    if (charset.empty())
        charset = "ISO_IR 6";
    for (const auto& item : file["elements"]) {
        const std::uint32_t tag = item["tag"];
        const std::string vr = item["vr"];
        SCOPED_TRACE(testing::Message() << std::hex << tag << " " << vr);
        const TanDicomElement* element = FindElement(elements, tag);
        ASSERT_NE(element, nullptr);
        // TanDicomVR::Code needs exactly two characters, so a VR string of another length is left
        // out of the comparison.
        if (vr.size() == 2) {
            EXPECT_EQ(VrOf(*element), TanDicomVR::Code(vr[0], vr[1]));
        }
        // The oracle's bytes are the raw value in hex. ValueToText removes blanks around the text,
        // so the expected side needs the same trimming.
        if (item.contains("bytes")) {
            EXPECT_EQ(ValueToText(*element),
                      vuveza::platform::TrimControlsAndBlanks(FromHex(item["bytes"])));
        }
        if (item.contains("decoded")) {
            const std::u16string ours =
                vuveza::dicom::DecodeText(*element, charset, DelimitersOf(vr));
            // pydicom leaves out empty trailing name groups ("Wang^XiaoDong=王^小东=").
            auto comparable = [&vr](std::string text) {
                // Padding has to go first: in "Wang= " the blank would otherwise hide the '=' from
                // the loop below.
                text = TrimEnd(text);
                // Empty trailing components go as well as empty groups, so "A^B^^" and "A^B"
                // compare as equal. Both sides pass through here, and other VRs keep these
                // characters.
                while (vr == "PN" && !text.empty() && (text.back() == '=' || text.back() == '^'))
                    text.pop_back();
                return text;
            };
            EXPECT_EQ(comparable(Utf16ToUtf8(ours)), comparable(item["decoded"]));
        }
        if (item.contains("numbers")) {
            const auto& numbers = item["numbers"];
            const std::string text = ValueToText(*element);
            // Split would turn empty text into one empty part, which would count as one number
            // where the oracle has none.
            const auto parts = text.empty() ? std::vector<std::string>{} : Split(text);
            const std::size_t shown = std::min<std::size_t>(numbers.size(), 46);
            // ValueToText shows at most 46 numbers and then adds "..." as a further part. So 45
            // numbers give 45 parts, while 46 or more give 47.
            ASSERT_EQ(parts.size(), numbers.size() >= 46 ? 47 : numbers.size()) << text;
            // Stops before the "..." part, which strtod would read as 0.
            for (std::size_t i = 0; i < shown; ++i) {
                const double expected = numbers[i].get<double>();
                const double actual = std::strtod(parts[i].c_str(), nullptr);
                // The tolerance is relative because the text carries at most 15 significant
                // digits, which alone can shift a value by some 5e-15 of its size. For an expected
                // 0 it shrinks to 0, so the match must be exact.
                EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-13) << parts[i];
            }
        }
        // A negative length from the oracle is not compared.
        if (item.contains("length") && item["length"].get<int>() >= 0) {
            EXPECT_EQ(ValueLength(*element), item["length"].get<std::uint32_t>());
        }
    }
}

} // namespace

TEST(HostFiles, RealFilesAgreeWithPydicom) {
    VUVEZA_REQUIRE_INSTALLED(HavePydicom(), "python3-pydicom and its test files");
    std::vector<fs::path> files = {kPydicomData / "test_files" / "CT_small.dcm",
                                   kPydicomData / "test_files" / "MR_small.dcm",
                                   kPydicomData / "test_files" / "MR_small_bigendian.dcm",
                                   kPydicomData / "test_files" / "ExplVR_BigEnd.dcm"};
    // The iteration order is unspecified, but nothing depends on it: each oracle entry carries the
    // path of its own file.
    for (const auto& entry : fs::directory_iterator(kPydicomData / "charset_files"))
        if (entry.path().extension() == ".dcm")
            files.push_back(entry.path());
    const nlohmann::json oracle = RunOracle(files);
    // Catches both failure results of RunOracle, the null value and the discarded one.
    ASSERT_TRUE(oracle.is_array()) << "pydicom oracle failed";
    // Without this check, a file missing from the oracle's answer would go uncompared and the test
    // would still pass.
    ASSERT_EQ(oracle.size(), files.size());
    for (const auto& file : oracle)
        CompareWithOracle(file);
}

// What a reader of each language expects to see as the patient's name, pinned here so the
// test does not depend on the oracle alone.
TEST(HostFiles, CharsetFilesShowTheExpectedNames) {
    VUVEZA_REQUIRE_INSTALLED(HavePydicom(), "python3-pydicom and its test files");
    const struct {
        const char* file;
        // Compared without the trimming CompareWithOracle does, so the '=' that ends the chrX1 and
        // chrX2 names must survive decoding.
        const char* name;
    } cases[] = {
        {"chrArab.dcm", "قباني^لنزار"},
        {"chrFren.dcm", "Buc^Jérôme"},
        {"chrFrenMulti.dcm", "Buc^Jérôme"},
        {"chrGerm.dcm", "Äneas^Rüdiger"},
        {"chrGreek.dcm", "Διονυσιος"},
        {"chrH31.dcm", "Yamada^Tarou=山田^太郎=やまだ^たろう"},
        {"chrH32.dcm", "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう"},
        {"chrHbrw.dcm", "שרון^דבורה"},
        {"chrI2.dcm", "Hong^Gildong=洪^吉洞=홍^길동"},
        {"chrJapMulti.dcm", "やまだ^たろう"},
        {"chrJapMultiExplicitIR6.dcm", "やまだ^たろう"},
        {"chrKoreanMulti.dcm", "김희중"},
        {"chrRuss.dcm", "Люкceмбypг"},
        {"chrX1.dcm", "Wang^XiaoDong=王^小東="},
        {"chrX2.dcm", "Wang^XiaoDong=王^小东="},
    };
    for (const auto& c : cases) {
        std::string error;
        auto dataSet = LoadHostDataSet((kPydicomData / "charset_files" / c.file).string(), &error);
        ASSERT_NE(dataSet, nullptr) << error;
        const TanDicomElementList& elements = dataSet->DataSet().elements;
        const TanDicomElement* charset = FindElement(elements, kTagSpecificCharacterSet);
        // Tags are written as one number, with the group in the upper 16 bits and the element in
        // the lower: (0010,0010) is the patient's name.
        const TanDicomElement* name = FindElement(elements, 0x00100010);
        ASSERT_NE(name, nullptr) << c.file;
        const std::string charsetName = charset != nullptr ? ValueToText(*charset) : "ISO_IR 6";
        EXPECT_EQ(Utf16ToUtf8(vuveza::dicom::DecodeText(
                      *name, charsetName, ORN_string_utils::TextDelimiters::PersonName)),
                  c.name)
            << c.file;
    }
}

TEST(HostFiles, BigEndianNumbersKeepTheFilesByteOrder) {
    VUVEZA_REQUIRE_INSTALLED(HavePydicom(), "python3-pydicom and its test files");
    std::string error;
    auto big =
        LoadHostDataSet((kPydicomData / "test_files" / "MR_small_bigendian.dcm").string(), &error);
    auto little = LoadHostDataSet((kPydicomData / "test_files" / "MR_small.dcm").string(), &error);
    ASSERT_TRUE(big && little) << error;
    // The view must report the order of the file it was read from, not that of the machine.
    EXPECT_TRUE(big->IsBigEndian());
    EXPECT_FALSE(little->IsBigEndian());
    const TanDicomElement* bigRows = FindElement(big->DataSet().elements, 0x00280010);
    const TanDicomElement* littleRows = FindElement(little->DataSet().elements, 0x00280010);
    ASSERT_TRUE(bigRows && littleRows);
    // The value's class carries the byte order: 64 is stored as 00 40 in one file and 40 00 in the
    // other, and both must read as 64 below. The inner parentheses keep the comma in the template
    // arguments from splitting the macro's argument.
    EXPECT_TRUE((IsValueOfClass<TanCVSingle<std::uint16_t, TanBEV>>(ValueOf(*bigRows))));
    EXPECT_TRUE((IsValueOfClass<TanCVSingle<std::uint16_t, TanLEV>>(ValueOf(*littleRows))));
    EXPECT_EQ(ValueToText(*bigRows), "64");
    EXPECT_EQ(ValueToText(*littleRows), "64");
    // Pixel data arrays are little-endian in both, whatever the file's order.
    const TanDicomElement* bigPixels = FindElement(big->DataSet().elements, 0x7FE00010);
    const TanDicomElement* littlePixels = FindElement(little->DataSet().elements, 0x7FE00010);
    ASSERT_TRUE(bigPixels && littlePixels);
    // The text of a long array shows only its start, so this compares the first elements and not
    // the whole image.
    EXPECT_EQ(ValueToText(*bigPixels), ValueToText(*littlePixels));
}

TEST(HostFiles, LargeValuesStayInTheFileAndAreMappedPieceByPiece) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path directory =
        fs::temp_directory_path() / ("vuveza-dicom-" + std::to_string(getpid()));
    fs::create_directories(directory);
    std::string text(70000, 'x');
    // Puts a changing letter at every thousandth position, so that a piece read from the wrong
    // offset or joined in the wrong order alters the text.
    for (std::size_t i = 0; i < text.size(); i += 1000)
        text[i] = static_cast<char>('A' + (i / 1000) % 26);
    std::vector<Uint16> words(40000);
    // A ramp makes each word differ from its neighbours. The highest value, 39999, still fits in
    // 16 bits.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<Uint16>(i);
    for (const E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
        const fs::path path =
            directory / (syntax == EXS_BigEndianExplicit ? "big.dcm" : "little.dcm");
        {
            // The writing objects live only in this block, so they are gone when the file is
            // loaded below.
            DcmFileFormat file;
            DcmDataset* dataset = file.getDataset();
            // DCMTK fills the file meta header from the SOP class and instance UIDs of the data
            // set when it saves.
            dataset->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
            dataset->putAndInsertString(DCM_SOPInstanceUID, "1.2.3.4");
            dataset->putAndInsertString(DCM_PatientName, "DOE^JOHN");
            dataset->putAndInsertOFStringArray(DCM_TextValue, OFString(text.c_str()));
            dataset->putAndInsertUint16Array(DCM_PixelData, words.data(), words.size());
            ASSERT_TRUE(file.saveFile(path.c_str(), syntax).good());
        }
        std::string error;
        auto dataSet = LoadHostDataSet(path.string(), &error);
        ASSERT_NE(dataSet, nullptr) << error;
        const TanDicomElementList& elements = dataSet->DataSet().elements;
        const TanDicomElement* textElement = FindElement(elements, 0x0040A160);
        ASSERT_NE(textElement, nullptr);
        auto* buffer = static_cast<TanValueBuffer*>(ValueOf(*textElement));
        // The static_cast above checks nothing, so the class is confirmed here before the buffer
        // is used.
        ASSERT_TRUE(IsValueOfClass<TanCharArray>(buffer));
        EXPECT_EQ(buffer->GetLength(), 70000u);
        // A pool means that the bytes are reached through mapped views.
        EXPECT_NE(buffer->pool, nullptr);

        const auto before = dataSet->PoolStatistics();
        EXPECT_EQ(ValueToText(*textElement), text);
        const auto after = dataSet->PoolStatistics();
        // The counters run on from the load, hence the difference. Integer division makes the
        // bound 274, while 70000 characters in pieces of 255 take 275 calls.
        EXPECT_GE(after.mapCalls - before.mapCalls, 70000u / 255);
        EXPECT_LE(after.largestView, 255u);
        // Position 69000 holds a marker: 69 % 26 is 17, so the piece must read "R" followed by
        // nine "x".
        const std::uint8_t* piece = buffer->GetRange(69000, 10);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece), 10), text.substr(69000, 10));
        // 69990 + 20 passes the end at 70000. Such a range is refused as a whole, not shortened to
        // the 10 bytes that exist.
        EXPECT_EQ(buffer->GetRange(69990, 20), nullptr);

        const TanDicomElement* pixels = FindElement(elements, 0x7FE00010);
        ASSERT_NE(pixels, nullptr);
        // Four words of four digits and three bars make 19 characters. The same text is expected
        // for both transfer syntaxes.
        EXPECT_EQ(ValueToText(*pixels).substr(0, 19), "0000|0001|0002|0003");
        EXPECT_EQ(Utf16ToUtf8(vuveza::dicom::FormatElement(*FindElement(elements, 0x00100010), "")),
                  "DOE JOHN");
    }
    fs::remove_all(directory);
}

// A file that fails the strict read is read as far as it goes, and says why it stopped.
TEST(HostFiles, ADamagedFileIsReadAsFarAsItGoes) {
    VUVEZA_REQUIRE_INSTALLED(HavePydicom(), "python3-pydicom's test files");
    std::string error;
    auto whole = LoadHostDataSet((kPydicomData / "test_files" / "rtplan.dcm").string(), &error);
    ASSERT_NE(whole, nullptr) << error;
    // An intact file must leave this empty, or the check on the truncated one would prove nothing.
    EXPECT_EQ(whole->ReadErrors(), "");
    auto cut =
        LoadHostDataSet((kPydicomData / "test_files" / "rtplan_truncated.dcm").string(), &error);
    ASSERT_NE(cut, nullptr) << error;
    // A partial read still returns a data set, so callers learn of the damage from ReadErrors and
    // not from a null result.
    EXPECT_NE(cut->ReadErrors(), "");
    const TanDicomElement* name = FindElement(cut->DataSet().elements, 0x00100010);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ValueToText(*name), ValueToText(*FindElement(whole->DataSet().elements, 0x00100010)));
}

// SC_rgb_jpeg.dcm announces Explicit VR (JPEG Baseline) but its data set is implicit VR:
// the tolerant read keeps every element, the image attributes and the pixel data included.
TEST(HostFiles, AnImplicitDataSetUnderAnExplicitTransferSyntaxIsReadWhole) {
    VUVEZA_REQUIRE_INSTALLED(HavePydicom(), "python3-pydicom's test files");
    std::string error;
    auto dataSet =
        LoadHostDataSet((kPydicomData / "test_files" / "SC_rgb_jpeg.dcm").string(), &error);
    ASSERT_NE(dataSet, nullptr) << error;
    const TanDicomElementList& elements = dataSet->DataSet().elements;
    ASSERT_NE(FindElement(elements, 0x00280010), nullptr);
    EXPECT_EQ(ValueToText(*FindElement(elements, 0x00280010)), "256");
    ASSERT_NE(FindElement(elements, 0x00280004), nullptr);
    EXPECT_EQ(TrimEnd(ValueToText(*FindElement(elements, 0x00280004))), "RGB");
    // Asks DCMTK's own data set, and only whether the element is present; the compressed image is
    // not decoded.
    EXPECT_TRUE(dataSet->DicomDataset().tagExists(DCM_PixelData));
}

TEST(HostFiles, BadFilesGiveAClearErrorAndNoDataSet) {
    const fs::path directory =
        fs::temp_directory_path() / ("vuveza-bad-" + std::to_string(getpid()));
    fs::create_directories(directory);
    const fs::path text = directory / "notes.txt";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(text) << "this is not a DICOM file\n";
    const fs::path empty = directory / "empty.dcm";
    std::ofstream(empty).close();
    // Four different ways to fail: no such file, content that is not DICOM, no content, and a path
    // that is a directory.
    std::vector<fs::path> bad = {directory / "missing.dcm", text, empty, directory};
    for (const fs::path& path : bad) {
        std::string error;
        auto dataSet = LoadHostDataSet(path.string(), &error);
        EXPECT_EQ(dataSet, nullptr) << path;
        // The message has to name the path and stay on one line.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    // The error pointer is optional: a failing load must cope with null and still return no data
    // set.
    EXPECT_EQ(LoadHostDataSet((directory / "missing.dcm").string(), nullptr), nullptr);
    fs::remove_all(directory);
}
