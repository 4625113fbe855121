// DCMTK's data dictionary as the tool loads it, from the rows compiled in at build time: it must
// be the dictionary DCMTK reads from its own text files, entry for entry and in the order DCMTK
// searches the repeating ones.
#include "host/seam/DicomReading.h"
#include "vuveza/test/ScopedEnvironment.h"
#include "vuveza/test/ScratchDirectory.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dchashdi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Text(const char* text) {
    return text != nullptr ? text : "(none)";
}

void ExpectSameEntry(const DcmDictEntry& loaded, const DcmDictEntry& read) {
    const std::string tag = read.getKey().toString().c_str() + (" " + Text(read.getTagName()));
    EXPECT_EQ(Text(loaded.getTagName()), Text(read.getTagName())) << tag;
    EXPECT_EQ(loaded.getEVR(), read.getEVR()) << tag;
    EXPECT_EQ(loaded.getVMMin(), read.getVMMin()) << tag;
    EXPECT_EQ(loaded.getVMMax(), read.getVMMax()) << tag;
    EXPECT_EQ(Text(loaded.getStandardVersion()), Text(read.getStandardVersion())) << tag;
    EXPECT_EQ(Text(loaded.getPrivateCreator()), Text(read.getPrivateCreator())) << tag;
    EXPECT_EQ(loaded.getUpperKey(), read.getUpperKey()) << tag;
    EXPECT_EQ(loaded.getGroupRangeRestriction(), read.getGroupRangeRestriction()) << tag;
    EXPECT_EQ(loaded.getElementRangeRestriction(), read.getElementRangeRestriction()) << tag;
}

TEST(OverlayDataDictionary, IsTheDictionaryDcmtkReadsFromItsFiles) {
    if (std::getenv(DCM_DICT_ENVIRONMENT_VARIABLE) != nullptr)
        GTEST_SKIP() << "DCMDICTPATH is set: DCMTK reads the dictionaries it names";
    vuveza::host::PrepareDicomReading();
    DcmDataDictionary read(OFFalse, OFTrue);
    ASSERT_GT(read.numberOfEntries(), 5000);
    DcmDataDictionary& loaded = dcmDataDict.wrlock();
    EXPECT_EQ(loaded.numberOfNormalTagEntries(), read.numberOfNormalTagEntries());
    EXPECT_EQ(loaded.numberOfRepeatingTagEntries(), read.numberOfRepeatingTagEntries());
    for (auto entry = read.normalBegin(); entry != read.normalEnd(); ++entry) {
        const DcmDictEntry* found =
            loaded.findEntry((*entry)->getKey(), (*entry)->getPrivateCreator());
        ASSERT_NE(found, nullptr) << (*entry)->getKey().toString() << " " << (*entry)->getTagName();
        ExpectSameEntry(*found, **entry);
    }
    auto mine = loaded.repeatingBegin();
    for (auto entry = read.repeatingBegin(); entry != read.repeatingEnd(); ++entry, ++mine) {
        ASSERT_NE(mine, loaded.repeatingEnd());
        ExpectSameEntry(**mine, **entry);
    }
    EXPECT_EQ(mine, loaded.repeatingEnd());
    dcmDataDict.wrunlock();
}

// DCMDICTPATH names the dictionaries DCMTK reads, as for every DCMTK tool: the compiled rows are
// then not used. Each run is a process of its own, with a dictionary not yet loaded.
TEST(OverlayDataDictionary, DcmdictpathNamesTheDictionariesRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const vuveza::test::ScratchDirectory scratch("dictionary");
    const std::string own = scratch.Write("own.dic", "(0010,0010)\tPN\tOwnPatientName\t1\tdicom\n");
    const auto nameOf = [](const DcmTagKey& tag) {
        const DcmDataDictionary& dictionary = dcmDataDict.rdlock();
        const DcmDictEntry* entry = dictionary.findEntry(tag, nullptr);
        std::string name = entry != nullptr ? entry->getTagName() : "(none)";
        dcmDataDict.rdunlock();
        return name;
    };
    const auto loadsWith = [&](const char* path, const char* tag10, const char* tag20) {
        const vuveza::test::ScopedEnvironment environment({{DCM_DICT_ENVIRONMENT_VARIABLE, path}});
        vuveza::host::PrepareDicomReading();
        std::_Exit(nameOf(DCM_PatientName) == tag10 && nameOf(DCM_PatientID) == tag20 ? 0 : 1);
    };
    EXPECT_EXIT(loadsWith(own.c_str(), "OwnPatientName", "(none)"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(loadsWith(nullptr, "PatientName", "PatientID"), testing::ExitedWithCode(0), "");
}

} // namespace
