// vuveza-overlay --lint end to end: what each section of a configuration yields and why, the exit
// status of a linter, whether a file's overlay fits a view, and the keys that make notes readable.
#include "OverlayTool.h"

#include <string>
#include <vector>

namespace {

using vuveza::test::OverlayTool;
using vuveza::test::PydicomTestFile;
using vuveza::test::ToolRun;

// One configuration holds a mistake or special case per section, and the test looks for what lint
// says of each. A section with a mistake may still yield a note, so the expected texts cover both
// the problem and the resulting entry.
TEST_F(OverlayTool, LintTellsWhatEachSectionYieldsAndWhy) {
    const std::string ini = Write("lint.ini", R"([General]
MaxFontHeight=big
FontName=Arial
[Name]
Tag=0x00100010
Location="TLC"
[Name]
Tag=0x00100020
Location="TLC"
[Typo]
Tag=0x00100020
Locaton="TRC"
[NoTag]
Descriptor="x: "
Location="BRC"
[Lower]
Modality="ct"
Tag=0x00080060
Location="BRC"
[Unquoted]
Modality=CT
Tag=0x00080060
Location="xBLCx"
[Dates]
NumberOfTags=2
Tag0=0x00080020
Tag1=0x00080021
Tag2=0x00080022
Location="TRC"
SamePosition=true
)");
    const ToolRun run = Run({"--lint", "--ini", ini, PydicomTestFile("CT_small.dcm")});
    ASSERT_EQ(run.exitCode, 1) << run.err; // problems found
    // A text value loses its first and last character whether or not they are quotes: Arial reads
    // as "ria", and the two letters of CT leave nothing, so [Unquoted] is listed for Modality "".
    // Its Location "xBLCx" still gives a note in BLC. The hidden [Name] keeps its place in the
    // corner, which therefore lists Name twice. Each text is searched for on its own, so their
    // order in the output is not checked.
    for (const char* says :
         {"line 2: MaxFontHeight=big is not a number",
          "line 3: FontName=Arial is not in double quotes", "reads as \"ria\"",
          "line 4: [Name] is hidden by the section of the same name at line 7",
          "[Name] line 7: for every Modality: a note in TLC, descriptor \"\", tag (0010,0020) "
          "PatientID",
          "line 12: key Locaton is not one the component reads",
          "[Typo] line 10: for every Modality: nothing (no Location)",
          "[NoTag] looks like an entry but has no Tag or NumberOfTags",
          "[Lower] line 16: for Modality \"ct\": a note in BRC",
          "line 21: Modality=CT is not in double quotes", "Modality reads as empty",
          "[Unquoted] line 20: for Modality \"\": a note in BLC",
          "tags tried in order (0008,0020) StudyDate, (0008,0021) SeriesDate",
          "Tag2 is not read: NumberOfTags is 2", "SamePosition=true is not a number",
          "Modality \"CT\":", "  TLC: Name | Name\n", "  TRC: Dates\n"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
}

// Exit status 0 means nothing to report, 1 a finding and 2 a bad command line. A finding need not
// be a configuration problem: a missing file gives 1 beside "0 problems found", and so does an
// overlay that does not fit the requested view.
TEST_F(OverlayTool, LintExitsAsALinterAndTellsWhetherAFileFitsAView) {
    const std::string ct = PydicomTestFile("CT_small.dcm"), mr = PydicomTestFile("MR_small.dcm");
    // A single mistake, so that the singular "1 problem found" is covered as well.
    const std::string typo = Write("typo.ini", "[General]\nMaxFontHeight=big\n");
    // Each entry's tags are binary or incomplete. [Many] announces 100000 tags and has only Tag3,
    // so 99999 are missing: the message names the first five, Tag0, Tag1, Tag2, Tag4 and Tag5, and
    // counts the other 99994. With the two binary tags and the gaps in [Dates] that makes four
    // problems.
    const std::string binary = Write("binary.ini", R"([Pixels]
Tag=0x7FE00010
Location="TLC"
[Dates]
NumberOfTags=4
Tag0=0x00080020
Tag2=0x60003000
Location="TRC"
[Many]
NumberOfTags=100000
Tag3=0x00100010
Location="TRC"
)");
    // The expected texts about fitting stop just before the font height, so the cases do not
    // depend on its exact value. The 512x512 and 96x96 cases share the CT file and differ in the
    // view, which alone turns the status from 0 to 1.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::vector<std::string> says; // on standard output, or error for exit 2
    } cases[] = {
        {{"--lint", ct, mr}, 0, {"0 problems found"}},
        {{"--lint"}, 0, {"0 problems found"}},
        {{"--lint", "--ini", typo}, 1, {"MaxFontHeight=big is not a number", "1 problem found"}},
        {{"--lint", ct, Scratch("missing.dcm")}, 1, {"0 problems found"}},
        {{"--lint", "--ini", binary},
         1,
         {"line 2: Tag=0x7FE00010 is (7FE0,0010) PixelData, whose value is binary (OB or OW): "
          "the note would show its bytes as a hex dump",
          "line 7: Tag2=0x60003000 is (6000,3000) OverlayData, whose value is binary",
          "line 5: NumberOfTags is 4 but Tag1, Tag3 are missing: the note tries only the 2 tags "
          "present",
          "line 10: NumberOfTags is 100000 but Tag0, Tag1, Tag2, Tag4, Tag5 and 99994 more are "
          "missing",
          "4 problems found"}},
        {{"--lint", "--lint-typo", ct}, 2, {"unknown option"}},
        {{"--lint", "--size", "512x512", ct, mr},
         0,
         {ct + ": the overlay fits 512x512 at a font height of ",
          mr + ": the overlay fits 512x512 at a font height of "}},
        {{"--lint", "--size", "96x96", ct},
         1,
         {ct + ": the overlay is hidden: its notes do not fit 96x96 even at the minimum font "
               "height of ",
          " shows them\n"}},
    };
    for (const auto& c : cases) {
        // The printed arguments identify the case in a failure message, since the rows have no
        // names.
        const std::string what = testing::PrintToString(c.arguments);
        const ToolRun run = Run(c.arguments);
        // Both streams are printed because the explanation is on standard error for status 2 and
        // otherwise mostly on standard output.
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.out << run.err;
        for (const auto& says : c.says)
            EXPECT_NE((c.exitCode == 2 ? run.err : run.out).find(says), std::string::npos)
                << what << ": " << says << "\n"
                << run.out;
    }
}

// The keys that make notes readable: values the component ignores, and keys that cannot act.
TEST_F(OverlayTool, LintKnowsTheReadabilityKeys) {
    // [Rounded] puts an out-of-range Decimals on a patient's name, yet counts as one problem: the
    // range message stands alone, without a second one about a tag that never holds a number.
    // [Dates] has a valid Decimals and gets that second message, naming both of its tags.
    const std::string ini = Write("readable.ini", R"([General]
ShadowStyle="halo"
[Rounded]
Tag=0x00100010
Decimals=9
Location="TLC"
[EmptySuffix]
Tag=0x00180050
Suffix=""
Location="TLC"
[Name]
Tag=0x00100010
Suffix=" mm"
Location="TLC"
[Shown]
Tag=0x00180050
DefaultValue="-"
HideWhenEmpty=1
Decimals=1
Suffix=" mm"
Location="TLC"
[Dates]
NumberOfTags=2
Tag0=0x00100010
Tag1=0x00080020
Decimals=2
Location="TLC"
[Private]
Tag=0x0019100C
Decimals=0
Location="TLC"
[Fine]
Tag=0x00180050
Decimals=1
Suffix=" mm"
HideWhenEmpty=1
Location="BRC"
)");
    const ToolRun run = Run({"--lint", "--ini", ini, PydicomTestFile("CT_small.dcm")});
    for (const char* says :
         {"line 2: ShadowStyle \"halo\" is not \"drop\", \"outline\" or \"box\": the drop shadow",
          "line 5: Decimals=9 is not a number from 0 to 6: the key is ignored",
          "line 9: Suffix reads as empty",
          "line 13: Suffix on tags that never hold a number: "
          "(0010,0010) PatientName (PN)",
          "line 18: HideWhenEmpty never hides this entry: its DefaultValue \"-\"",
          "line 26: Decimals on tags that never hold a number: (0010,0010) PatientName (PN), "
          "(0008,0020) StudyDate (DA)",
          "[Fine] line 32: for every Modality: a note in BRC, descriptor \"\", tag (0018,0050) "
          "SliceThickness, numbers with 1 decimals, suffix \" mm\", no line when empty",
          "6 problems found"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
    EXPECT_EQ(run.out.find("line 30:"), std::string::npos) << "a private tag may hold a number";
}

// The keys of an overlay read at a glance: values out of range, values the tags never hold,
// keys that cannot apply to the entry's tags; a file that uses them well has no problem.
TEST_F(OverlayTool, LintKnowsTheGlanceKeys) {
    // The values are chosen against what DICOM allows in each tag: a CS value has no lower-case
    // letters, so "wsd" cannot occur, and an IS value is a whole number, so "one" cannot. The
    // ValueMap alone yields three problems, two malformed parts and one impossible value.
    const std::string ini = Write("glance.ini", R"([General]
BurnedInShadowStyle="boxes"
CutLongNotes=yes
HideEmptyViewerNotes=1
[Map]
Tag=0x00080064
ValueMap="wsd=Workstation|DV|=x"
Location="TLC"
[Empty]
Tag=0x00280008
EmptyValues="one"
Location="TLC"
[Joined]
Tag=0x00100040
Separator=", "
Location="TLC"
[Age]
Tag=0x00100010
ValueFormat="age"
Location="TLC"
[Duration]
Tag=0x00181242
ValueFormat="minutes"
Location="TLC"
[Timed]
Tag=0x00100020
ValueFormat="duration"
Suffix=" ms"
Location="TLC"
[Fine]
Tag=0x00185010
ValueMap="C5-1=Curved"
EmptyValues="UNUSED"
Separator=", "
Location="BRC"
[FineAge]
Tag=0x00101010
ValueFormat="age"
Location="BRC"
)");
    const ToolRun run = Run({"--lint", "--ini", ini, PydicomTestFile("CT_small.dcm")});
    // The texts spell out eleven problems and the total is twelve, so the total also holds the
    // lint to one that is not named here. A new check that fires on this configuration changes the
    // count.
    for (const char* says :
         {"line 2: BurnedInShadowStyle \"boxes\" is not \"drop\", \"outline\" or \"box\"",
          "line 3: CutLongNotes=yes is not a number",
          "line 7: ValueMap part \"DV\" is not STORED=SHOWN: it is left out",
          "line 7: ValueMap part \"=x\" is not STORED=SHOWN",
          "line 7: ValueMap value \"wsd\" can never stand in (0008,0064) ConversionType (CS)",
          "line 11: EmptyValues value \"one\" can never stand in (0028,0008) NumberOfFrames (IS)",
          "line 15: Separator on tags that hold one value only: (0010,0040) PatientSex (CS)",
          "line 19: ValueFormat \"age\" on tags that never hold an age (AS): (0010,0010)",
          "line 23: ValueFormat \"minutes\" is neither \"age\" nor \"duration\": the key is "
          "ignored",
          "line 27: ValueFormat \"duration\" on tags that never hold a number: (0010,0020)",
          "line 28: Suffix \" ms\" follows a value that ValueFormat writes with its unit",
          "[Fine] line 30: for every Modality: a note in BRC, descriptor \"\", tag (0018,5010) "
          "TransducerData, 1 value mapped, none when \"UNUSED\", parts joined by \", \"",
          "no line for empty PS and VOI", "12 problems found"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
    for (int line = 29; line <= 39; ++line) // [Fine] and [FineAge]
        EXPECT_EQ(run.out.find("    line " + std::to_string(line) + ":"), std::string::npos)
            << line;
}

// The window notes' digits, and the host's own elements named where an entry uses them.
TEST_F(OverlayTool, LintKnowsTheWindowDigitsAndTheHostsElements) {
    // Sixteen digits is one above the accepted range of 1 to 15 and is the only mistake. The other
    // entries use elements that the host fills in or converts, which lint must explain without
    // counting them as problems.
    const std::string ini = Write("clinical.ini", R"([General]
WindowSignificantDigits=16
[Lossy]
Tag=0x00282110
ValueMap="01=LOSSY"
EmptyValues="00"
Location="TRC"
[Frame]
Tag=0x0B011001
Descriptor="Fr "
Location="BLC"
[Field]
Tag=0x00180087
Location="BRC"
)");
    // No DICOM file is given: the entries are described from the configuration alone.
    const ToolRun run = Run({"--lint", "--ini", ini});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const char* says :
         {"line 2: WindowSignificantDigits=16 is not a number from 1 to 15: WC and WW keep their "
          "two decimals",
          "[Lossy] line 3: for every Modality: a note in TRC, descriptor \"\", tag (0028,2110) "
          "LossyImageCompression (in the host's data set \"01\" where the pixel data's coding "
          "lost information and the file does not say)",
          "tag (0B01,1001) the frame shown, the host's own (private creator \"VUVEZA HOST\"): "
          "which frame is drawn, from 1, for an image of more than one frame",
          "tag (0018,0087) MagneticFieldStrength (in the host's data set in tesla: a stored value "
          "above 100 is gauss)",
          "1 problem found"})
        EXPECT_NE(run.out.find(says), std::string::npos) << says << "\n" << run.out;
    // The shipped configuration uses them without a problem.
    const ToolRun shipped = Run({"--lint", "--ini", VUVEZA_DEFAULT_INI});
    // Status 0 requires that lint finds no problem at all, so a new check that objects to the
    // shipped configuration fails here, and the printed output shows which key it was.
    EXPECT_EQ(shipped.exitCode, 0) << shipped.out;
}

} // namespace
