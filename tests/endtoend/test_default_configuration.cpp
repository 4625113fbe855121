// config/default.ini on real files of every modality it names: the notes a radiologist
// expects, in the right corners, with names decoded by their character sets, dates in the
// user's (here ISO) format, numbers rounded with their units, and empty lines left out. The
// modalities no installed package has a file of are made by make_modality_files.py.
#include "host/dataset/HostDataSetBuilder.h"
#include "vuveza/test/ComponentFixture.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace vuveza::test;
using ORN_image_com::IVisualDicomInfoEx1;
using Texts = std::vector<std::u16string>;

namespace {

// The macros have to expand to string literals, because the compiler joins them with the "/"
// behind them. The folder constants end in a slash, so the tests append a file name directly.
const std::string kPydicomData = VUVEZA_PYDICOM_DATA "/";
const std::string kPydicomFiles = kPydicomData + "test_files/";
const std::string kNibabelFiles = "/usr/lib/python3/dist-packages/nibabel/nicom/tests/data/";
const std::string kHeudiconvFiles = "/usr/lib/python3/dist-packages/heudiconv/tests/data/";
const std::string kOctaveFiles = "/usr/share/octave/packages/dicom-0.5.1/imdata/";
const std::string kMadeFiles = VUVEZA_MODALITY_FILES "/";
const std::string kDefaultIni = VUVEZA_SOURCE_DIR "/config/default.ini";

// One file's notes, corner by corner, in the index order the getters give. A default one has four
// empty corners, which is also what Read returns for a file that does not load.
struct Overlay {
    Texts tlc, trc, blc, brc;
};

// A null note becomes an empty string, so Read reports it as an empty line instead of building a
// string from a null pointer.
std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(AsU16(text)) : std::u16string();
}

class DefaultConfiguration : public testing::Test {
protected:
    // Initialises from the file and reads every corner back; with HideWhenEmpty on every entry
    // the default configuration leaves no empty line.
    Overlay Read(const std::string& path) {
        std::string error;
        // The data set is local to Read, while the tests go on asking info for fonts, marks and
        // visibility after Read has returned. Those calls therefore have to work after this
        // variable is gone.
        auto dataSet = vuveza::host::LoadHostDataSet(path, &error);
        EXPECT_TRUE(dataSet) << error;
        Overlay overlay;
        // Read returns a value, so it cannot use the ASSERT macros, which return void. The failure
        // is recorded above, and this return keeps the null data set from being used below.
        if (!dataSet)
            return overlay;
        // The view is 512 x 512 with its origin at 0, 0. A failed call is recorded with the
        // object's status text, and the corners are still read, so the test's own comparison also
        // shows what was there.
        EXPECT_EQ(
            info->Initialize(0, 0, 512, 512, kDefaultIni.c_str(), dataSet->InitializeArgument()),
            TRUE)
            << info->GetStatusText();
        // The getters of the four corners differ only in name, so each is passed in as a callable.
        // The count is taken once, before the loop, and the indices run from 0 to count - 1.
        const auto corner = [&](int count, auto text) {
            Texts texts;
            for (int i = 0; i < count; ++i) {
                texts.push_back(Text(text(i)));
                // An empty line is recorded but stays in the result, so the later comparison sees
                // the corner with its true number of lines.
                EXPECT_FALSE(texts.back().empty()) << "an empty line in " << path;
            }
            return texts;
        };
        overlay.tlc = corner(info->GetCountTLC(), [&](int i) { return info->GetNoteTextTLC(i); });
        overlay.trc = corner(info->GetCountTRC(), [&](int i) { return info->GetNoteTextTRC(i); });
        overlay.blc = corner(info->GetCountBLC(), [&](int i) { return info->GetNoteTextBLC(i); });
        overlay.brc = corner(info->GetCountBRC(), [&](int i) { return info->GetNoteTextBRC(i); });
        return overlay;
    }

    // GoogleTest builds a new fixture for each test, so each starts with a new object. Within the
    // table tests one object is initialised again for each file, so no note of the previous file
    // may remain in it.
    ComRef<IVisualDicomInfoEx1> info{NewInfoObject()};
};

TEST_F(DefaultConfiguration, CTShowsPatientStudyAndTechnique) {
    const Overlay overlay = Read(kPydicomFiles + "CT_small.dcm");
    // The birth date is empty, so the sex that shares its line begins it; the series
    // description and the accession number are empty and take no line.
    EXPECT_EQ(overlay.tlc, (Texts{u"CompressedSamples CT1", u"ID: 1CT1", u"Sex: O", u"Age: 0 y"}));
    EXPECT_EQ(overlay.trc, (Texts{u"JFK IMAGING CENTER", u"e+1", u"2004-01-19 07:27:30"}));
    EXPECT_EQ(overlay.blc, (Texts{u"Se: 1  Im: 1"}));
    EXPECT_EQ(overlay.brc, (Texts{u"CT", u"120 kV  170 mAs", u"Contrast: ISOVUE300/100 IV",
                                  u"Kernel: STANDARD  Tilt: 0.0°", u"ST: 5.0 mm  SL: -77.2 mm"}));
    // Indices count from 0 at the first line of the corner: 4 is "ST: 5.0 mm  SL: -77.2 mm", the
    // line with the slice location, and 0 is "CT", which must stay unmarked.
    EXPECT_EQ(info->GetMPRBRC(4), 1) << "the slice line is marked for multi-planar views";
    EXPECT_EQ(info->GetMPRBRC(0), 0);
}

// Every modality the configuration names, on real files where a package ships one and on made
// ones where none does: the technique corner, and the other corners where the modality adds to
// them (the frame shown, the lossy mark).
TEST_F(DefaultConfiguration, EveryModalityShowsWhatItsReaderLooksFor) {
    // Two spaces part the notes that share a line, and a missing note takes its label with it:
    // made MR.dcm expects "TI: 2500.0 ms  ETL: 15", while nibabel's 0.dcm, with no TI shown,
    // expects "ETL: 1" at the start of the line. The zeros of the CR file show that a zero is a
    // value and keeps its line. The top left corner is not compared here, but Read still checks it
    // for empty lines.
    const struct {
        std::string file;
        Texts trc, blc, brc; // an empty trc or blc is not checked
    } cases[] = {
        {kPydicomFiles + "693_J2KI.dcm",
         {u"5/5mm Plain", u"LOSSY JPEG 2000 338.7:1"},
         {},
         {u"CT", u"140 kV  85 mAs", u"Kernel: STANDARD  Tilt: 0.0°", u"ST: 5.0 mm  SL: 47.0 mm"}},
        {kPydicomFiles + "J2K_pixelrep_mismatch.dcm",
         {},
         {},
         {u"CT", u"120 kV  460 mAs", u"Kernel: 11  Tilt: -22.0°", u"ST: 5.0 mm  SL: 32.4 mm"}},
        {kMadeFiles + "CT.dcm",
         {},
         {},
         {u"CT", u"120 kV  212 mAs", u"CTDIvol: 12.3 mGy", u"Kernel: B30f  Tilt: -12.5°",
          u"ST: 0.6 mm  SL: 0.0 mm"}},
        {kPydicomFiles + "MR_small.dcm",
         {},
         {},
         {u"MR", u"SE", u"TR: 4000.0 ms  TE: 240.0 ms", u"FA: 90°", u"ST: 0.8 mm  SL: 0.0 mm"}},
        {kNibabelFiles + "0.dcm",
         {u"CBU^Neuroimaging", u"CBU_DTI_64D_1A", u"2010-01-14 12:13:14"},
         {u"Se: 12  Im: 1"},
         {u"MR", u"ep_b0", u"TR: 6600.0 ms  TE: 93.0 ms", u"ETL: 1", u"FA: 90°  3.0 T",
          u"ST: 2.5 mm  SL: -79.4 mm"}},
        {kHeudiconvFiles + "phantom.dcm",
         {},
         {},
         {u"MR", u"*fl3d1_ns", u"TR: 3.2 ms  TE: 1.4 ms", u"ETL: 1", u"FA: 8°  3.0 T",
          u"ST: 1.6 mm  SL: -101.6 mm"}},
        {kMadeFiles + "MR.dcm",
         {},
         {},
         {u"MR", u"*tir2d1_15", u"TR: 9000.0 ms  TE: 81.0 ms", u"TI: 2500.0 ms  ETL: 15",
          u"FA: 150°  1.5 T", u"b: 1000 s/mm²", u"ST: 5.0 mm  SL: 12.5 mm"}},
        {kPydicomFiles + "dicomdirtests/77654033/CR1/6154",
         {u"XR C Spine Comp Min 4 Views", u"Cervical LAT", u"2001-01-01 00:00:00", u"Acc: 2"},
         {},
         {u"CR", u"CSPINE  LL", u"0 kV  0 mAs"}}, // the anonymised file keeps zeros
        {kMadeFiles + "DX.dcm",
         {},
         {},
         {u"DX", u"CHEST  PA  Lat: U", u"125 kV  2 mAs  1620 µAs", u"EI: 313  DI: -0.4",
          u"SID: 1800 mm"}},
        {kMadeFiles + "MG.dcm",
         {},
         {},
         {u"MG", u"L CC", u"28 kV  63 mAs", u"MOLYBDENUM/RHODIUM", u"Thick: 47 mm  Force: 118 N",
          u"Dose: 0.12 dGy"}},
        {kOctaveFiles + "US-PAL-8-10x-echo.dcm",
         {u"Echocardiogram", u"PS LAX MR & AI", u"1994-01-30 11:25:01"},
         {u"Se: 5829  Im: 24  Fr 1/10"},
         {u"US", u"Frame: 76.0 ms"}},
        {kMadeFiles + "US.dcm",
         {},
         {},
         {u"US", u"Probe: C5-1", u"MI: 1.1  TI: 0.4", u"Frame: 33.3 ms"}},
        {kMadeFiles + "PT.dcm",
         {},
         {},
         {u"PT", u"Units: Bq/ml  Decay: to scan start", u"Slice: 12/47", u"Frame: 3 min",
          u"ST: 3.3 mm"}},
        {kPydicomFiles + "JPEG-lossy.dcm",
         {u"St. John's Memorial", u"Whole Body Bone", u"Whole Body Bone", u"2004-08-26 18:50:59",
          u"LOSSY JPEG 76.0:1"},
         {u"Se: 1  Im: 5"},
         {u"NM", u"Energy windows: 1", u"Frame: 20 min 10 s", u"Counts: 3596452"}},
        {kMadeFiles + "XA.dcm",
         {},
         {u"Se: 1  Im: 1  Fr 1/3"},
         {u"XA", u"78 kV  620 mA", u"Angle: -29.9° / 20.1°", u"SID: 1042 mm  15 fps"}},
        {kMadeFiles + "RF.dcm",
         {},
         {u"Se: 1  Im: 1  Fr 1/2"},
         {u"RF", u"72 kV  2 mA", u"Angle: 0.0° / 0.0°"}},
        {kMadeFiles + "SC.dcm",
         {},
         {},
         {u"SC", u"Conversion: Workstation", u"Unit: Capture Station 2"}},
        {kPydicomFiles + "SC_rgb_jpeg_dcmtk.dcm",
         {u"2017-01-01 12:00:00", u"LOSSY JPEG 17.4:1"},
         {},
         {u"OT", u"Conversion: Synthetic image"}},
        {kPydicomFiles + "liver_1frame.dcm",
         {u"Liver Segmentation", u"2003-04-17 10:46:07", u"Acc: 03086212"},
         {},
         {u"SEG", u"Segmentation: BINARY", u"Label: QIICR QIN IOWA"}},
        {kMadeFiles + "SM.dcm", {}, {}, {u"SM", u"Slide: S12-3456 A1", u"Matrix: 98304 x 65536"}},
        {kMadeFiles + "RTIMAGE.dcm",
         {},
         {},
         {u"RTIMAGE", u"Label: PA 0", u"Machine: TrueBeam1", u"Gantry: 0.0°", u"SID: 1500 mm"}},
        {kMadeFiles + "PX.dcm", {}, {}, {u"PX", u"66 kV  8 mA  14100 ms", u"Unit: OP 3D Pro"}},
        {kMadeFiles + "IO.dcm", {}, {}, {u"IO", u"Lat: R", u"60 kV  7 mA  125 ms", u"Unit: Focus"}},
        {kMadeFiles + "ES.dcm", {}, {}, {u"ES", u"Unit: CV-190"}},
        {kMadeFiles + "OP.dcm", {}, {}, {u"OP", u"Eye: R  FoV: 45°", u"Unit: CR-2 AF"}},
    };
    for (const auto& c : cases) {
        // The trace adds the file name to failures raised inside Read as well, which could not
        // otherwise be told apart between cases.
        SCOPED_TRACE(c.file);
        // Checked before loading, so that a package that is not installed is told apart from a
        // file that cannot be read. ASSERT ends the whole test here, and the cases after this one
        // do not run.
        ASSERT_TRUE(std::filesystem::exists(c.file)) << "scripts/setup.sh installs its package";
        const Overlay overlay = Read(c.file);
        if (!c.trc.empty()) {
            EXPECT_EQ(overlay.trc, c.trc);
        }
        if (!c.blc.empty()) {
            EXPECT_EQ(overlay.blc, c.blc);
        }
        // Whole vectors are compared, so an extra line, a missing line or a changed order fails
        // just as a wrong text does. A new line in the configuration needs its expectation in each
        // case that shows it.
        EXPECT_EQ(overlay.brc, c.brc);
    }
}

TEST_F(DefaultConfiguration, PatientNamesInTheirCharacterSets) {
    // The doubled backslash is a single one in the text; with a space on both sides it parts the
    // groups of a name. Yamada Tarou has three groups and so two separators, while the Arabic name
    // has one group and none.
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
        const Overlay overlay = Read(kPydicomData + "charset_files/" + c.file);
        // Calling front() on an empty vector is undefined, and Read gives an empty corner when the
        // file does not load, so the test has to stop here.
        ASSERT_FALSE(overlay.tlc.empty());
        EXPECT_EQ(overlay.tlc.front(), c.name);
    }
}

TEST_F(DefaultConfiguration, AttachedOverlayShowsEveryLineOnce) {
    // The returned notes are not needed. The call is made to leave info initialised, which Attach
    // below builds on, and the checks inside Read still count.
    Read(kPydicomFiles + "CT_small.dcm");
    // The list is a local and info a fixture member, so the list is destroyed first, when the test
    // body ends. That is why Detach has to come before the end of the body.
    RecordingDisplayList list;
    ASSERT_TRUE(info->Attach(list.Holder()));
    EXPECT_EQ(info->IsVisible(), TRUE) << "the default configuration fits 512 x 512";
    LOGFONTA font{};
    // GetObjectA returns the number of bytes it wrote, so the full size shows both that the handle
    // is a live font and that the description is complete.
    ASSERT_EQ(GetObjectA(info->GetFont(), sizeof font, &font), static_cast<int>(sizeof font));
    // A negative lfHeight gives the character height in pixels, so it is negated before comparing:
    // -12 counts as 12 and lies in the range of 9 to 18. A positive lfHeight, which means the cell
    // height, would fail here.
    EXPECT_GE(-font.lfHeight, 9);
    EXPECT_LE(-font.lfHeight, 18);
    // A host detaches before its display list goes away.
    EXPECT_EQ(info->Detach(), TRUE);
    // Counted after Detach, while the list still exists. The check fixes no number of entities,
    // only that it is even.
    EXPECT_EQ(list.Entities().size() % 2, 0u);
}

} // namespace
