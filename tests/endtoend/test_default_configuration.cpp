// config/default.ini on pydicom's real files: the notes a radiologist expects, in the right
// corners, with names decoded by their character sets, dates in the user's (here ISO) format and
// numbers as the file stores them.
#include "host/dataset/HostDataSetBuilder.h"
#include "support/ComponentFixture.h"
#include "support/RecordingDisplayList.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace vuveza::test;
using ORN_image_com::IVisualDicomInfoEx1;
using Texts = std::vector<std::u16string>;

namespace {

const std::string kPydicomData = "/usr/lib/python3/dist-packages/pydicom/data/";
const std::string kDefaultIni = VUVEZA_SOURCE_DIR "/config/default.ini";

struct Overlay {
    Texts tlc, trc, blc, brc;
};

std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(AsU16(text)) : std::u16string();
}

class DefaultConfiguration : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kPydicomData))
            GTEST_SKIP() << "python3-pydicom's data files are not installed";
    }

    // Initialises from the file and reads every corner back, leaving out empty lines.
    Overlay Read(const std::string& file) {
        std::string error;
        auto dataSet = vuveza::host::LoadHostDataSet(kPydicomData + file, &error);
        EXPECT_TRUE(dataSet) << error;
        Overlay overlay;
        if (!dataSet)
            return overlay;
        EXPECT_EQ(
            info->Initialize(0, 0, 512, 512, kDefaultIni.c_str(), dataSet->InitializeArgument()),
            TRUE)
            << info->GetStatusText();
        const auto corner = [&](int count, auto text) {
            Texts texts;
            for (int i = 0; i < count; ++i)
                if (auto line = Text(text(i)); !line.empty())
                    texts.push_back(line);
            return texts;
        };
        overlay.tlc = corner(info->GetCountTLC(), [&](int i) { return info->GetNoteTextTLC(i); });
        overlay.trc = corner(info->GetCountTRC(), [&](int i) { return info->GetNoteTextTRC(i); });
        overlay.blc = corner(info->GetCountBLC(), [&](int i) { return info->GetNoteTextBLC(i); });
        overlay.brc = corner(info->GetCountBRC(), [&](int i) { return info->GetNoteTextBRC(i); });
        return overlay;
    }

    ComPtr<IVisualDicomInfoEx1> info{NewInfoObject()};
};

TEST_F(DefaultConfiguration, CTShowsPatientStudyAndTechnique) {
    const Overlay overlay = Read("test_files/CT_small.dcm");
    EXPECT_EQ(overlay.tlc,
              (Texts{u"CompressedSamples CT1", u"ID: 1CT1", u"Born:   Sex: O", u"Age: 000Y"}));
    EXPECT_EQ(overlay.trc,
              (Texts{u"JFK IMAGING CENTER", u"e+1", u"2004-01-19 07:27:30", u"Acc: "}));
    EXPECT_EQ(overlay.blc, (Texts{u"Se: 1  Im: 1"}));
    EXPECT_EQ(overlay.brc, (Texts{u"CT", u"ST: 5.000000", u"SL: -77.2040634155",
                                  u"kV: 120  mAs: 170", u"Kernel: STANDARD"}));
    EXPECT_EQ(info->GetMPRBRC(1), 1) << "slice thickness is marked for multi-planar views";
    EXPECT_EQ(info->GetMPRBRC(0), 0);
}

TEST_F(DefaultConfiguration, MRShowsItsSequenceTiming) {
    const Overlay overlay = Read("test_files/MR_small.dcm");
    EXPECT_EQ(overlay.tlc.front(), u"CompressedSamples MR1");
    EXPECT_EQ(overlay.brc, (Texts{u"MR", u"SE", u"TR: 4000.0000  TE: 240.0000", u"FA: 90  T: ",
                                  u"ST: 0.8000", u"SL: 0.0000"}));
}

TEST_F(DefaultConfiguration, PatientNamesInTheirCharacterSets) {
    const struct {
        const char* file;
        const char16_t* name;
    } cases[] = {
        {"chrArab.dcm", u"قباني لنزار"},
        {"chrFren.dcm", u"Buc Jérôme"},
        {"chrGerm.dcm", u"Äneas Rüdiger"},
        {"chrGreek.dcm", u"Διονυσιος"},
        {"chrHbrw.dcm", u"שרון דבורה"},
        {"chrRuss.dcm", u"Люкceмбypг"},
        {"chrH31.dcm", u"Yamada Tarou \\ 山田 太郎 \\ やまだ たろう"},
        {"chrH32.dcm", u"ﾔﾏﾀﾞ ﾀﾛｳ \\ 山田 太郎 \\ やまだ たろう"},
        {"chrI2.dcm", u"Hong Gildong \\ 洪 吉洞 \\ 홍 길동"},
        {"chrJapMulti.dcm", u"やまだ たろう"},
        {"chrKoreanMulti.dcm", u"김희중"},
        // The stored names end with an empty phonetic group after their last "=".
        {"chrX1.dcm", u"Wang XiaoDong \\ 王 小東 \\ "},
        {"chrX2.dcm", u"Wang XiaoDong \\ 王 小东 \\ "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const Overlay overlay = Read(std::string("charset_files/") + c.file);
        ASSERT_FALSE(overlay.tlc.empty());
        EXPECT_EQ(overlay.tlc.front(), c.name);
    }
}

TEST_F(DefaultConfiguration, AttachedOverlayShowsEveryLineOnce) {
    Read("test_files/CT_small.dcm");
    RecordingDisplayList list;
    ASSERT_TRUE(info->Attach(list.Holder()));
    EXPECT_EQ(info->IsVisible(), TRUE) << "the default configuration fits 512 x 512";
    LOGFONTA font{};
    ASSERT_EQ(GetObjectA(info->GetFont(), sizeof font, &font), static_cast<int>(sizeof font));
    EXPECT_GE(-font.lfHeight, 9);
    EXPECT_LE(-font.lfHeight, 18);
    // A host detaches before its display list goes away.
    EXPECT_EQ(info->Detach(), TRUE);
    EXPECT_EQ(list.Entities().size() % 2, 0u);
}

} // namespace
