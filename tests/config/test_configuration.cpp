// The configuration as a host sees it through the Info object: which sections become notes,
// where they go, how entries merge, what the General settings do, and how failures report.
#include "ConfigurationFixture.h"
#include "vuveza/test/FaultWalk.h"
#include "vuveza/test/RecordingDisplayList.h"
#include "vuveza/test/ScratchDirectory.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace vuveza::test;
using ORN_image_com::IVisualDicomInfoEx1;

namespace {

// The quoted text, blanks around it and letter case aside: some converters write "ct".
TEST_F(Configuration, ModalityMatchesTheQuotedTextWithoutCaseOrBlanks) {
    // Here modality is the line in the configuration and stored is the value in the data set.
    // Without a value the entry applies to any modality, as the MR rows show, whereas a quoted
    // empty text is a real value that MR does not match. Blanks are dropped at the ends only, so
    // "C T" stays different from "CT", and the whole text must match, so "CTA" does not.
    const struct {
        const char* modality;
        const char* stored;
        bool shown;
    } cases[] = {
        {"Modality=\"CT\"", "CT", true},
        {"Modality=\"CT\"", "CT ", true},
        {"Modality=\"CT\"", "ct", true},
        {"Modality=\"CT\"", " Ct\t", true},
        {"Modality=\" ct \"", "CT", true},
        {"Modality=\"CT\"", "CTA", false},
        {"Modality=\"C T\"", "CT", false},
        {"Modality=CT", "CT", false},
        {"", "MR", true},
        {"Modality=", "MR", true},
        {"Modality=\"\"", "MR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.modality) + " / " + c.stored);
        data.Set(0x00080060, "CS", c.stored);
        ASSERT_TRUE(Initialize(
            Ini(std::string("[Name]\n") + c.modality + "\nTag=0x00100010\nLocation=\"TLC\"\n")));
        EXPECT_EQ(info->GetCountTLC(), c.shown ? 1 : 0);
    }
}

TEST_F(Configuration, UnquotedModalityMatchesDataSetsWithoutOne) {
    // The fixture's data set carries a modality, so a separate one without that element is needed.
    // An unquoted CT fails to match a stored CT in the test above, yet matches here, where there
    // is nothing stored. The expected text also shows the caret of a person name turned into a
    // blank.
    TestDataSet none;
    none.Set(0x00100010, "PN", "DOE^JOHN");
    const std::string ini = Ini("[Name]\nModality=CT\nTag=0x00100010\nLocation=\"TLC\"\n");
    ASSERT_TRUE(info->Initialize(0, 0, 640, 480, ini.c_str(), none.Get()));
    EXPECT_EQ(TopLeft(), std::vector<std::u16string>{u"DOE JOHN"});
}

TEST_F(Configuration, FallbackTagsAndDefaultValues) {
    // Adds an element that is present but holds only "2004", too short for a full date, and a text
    // with a trailing blank that must not be shown.
    data.Set(0x00080030, "DA", "2004").Set(0x00081030, "LO", "HEAD ");
    const struct {
        // The entry decides which elements are tried. In the first row Tag0 is absent and Tag1
        // gives "HEAD", so Tag2 is not used. With NumberOfTags=0 even a present Tag0 is ignored
        // and the default shows. A descriptor is shown in front of the value or the default, and
        // also alone when there is neither.
        const char* entry;
        const char16_t* shown;
    } cases[] = {
        // The first alternative that is present wins; later ones are not read.
        {"NumberOfTags=3\nTag0=0x00080022\nTag1=0x00081030\nTag2=0x00100020", u"HEAD"},
        // A present date that formats to nothing still ends the search: the default shows.
        {"NumberOfTags=2\nTag0=0x00080030\nTag1=0x00080020\nDefaultValue=\"none\"", u"none"},
        {"NumberOfTags=0\nTag0=0x00080020\nDefaultValue=\"zero\"", u"zero"},
        {"Tag=0x00080022\nDefaultValue=\"absent\"", u"absent"},
        {"Tag=0x00080022\nDescriptor=\"Date: \"", u"Date: "},
        {"Tag=0\nDescriptor=\"D\"\nDefaultValue=\"-\"", u"D-"},
        {"Tag=0x00100020\nDescriptor=\"ID: \"", u"ID: 12345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(Initialize(Ini(std::string("[E]\n") + c.entry + "\nLocation=\"TLC\"\n")));
        EXPECT_EQ(TopLeft(), std::vector<std::u16string>{c.shown});
    }
}

TEST_F(Configuration, LocationChoosesTheCornerInItsOrder) {
    const struct {
        const char* location;
        // The expected note counts of the four corners. The corner name is searched for inside the
        // quoted text, with case mattering: "xBLCx" is found and "tlc" is not. When two names
        // occur one corner wins, so "BRC TLC" gives a top-left note and no bottom-right one.
        // Without quotes or without a name the entry gives no note at all.
        int tlc, trc, blc, brc;
    } cases[] = {
        {"\"TLC\"", 1, 0, 0, 0}, {"\"TRC\"", 0, 1, 0, 0},     {"\"xBLCx\"", 0, 0, 1, 0},
        {"\"BRC\"", 0, 0, 0, 1}, {"\"BRC TLC\"", 1, 0, 0, 0}, {"\"tlc\"", 0, 0, 0, 0},
        {"TLC", 0, 0, 0, 0},     {"\"\"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        // The file ends right after the location, with no line break, so this also covers reading
        // a last line that is not terminated.
        ASSERT_TRUE(Initialize(Ini(std::string("[E]\nTag=0x00100010\nLocation=") + c.location)));
        EXPECT_EQ(info->GetCountTLC(), c.tlc);
        EXPECT_EQ(info->GetCountTRC(), c.trc);
        EXPECT_EQ(info->GetCountBLC(), c.blc);
        EXPECT_EQ(info->GetCountBRC(), c.brc);
    }
}

TEST_F(Configuration, SamePositionMergesIntoTheCornersLastNote) {
    // B joins A's note with its own descriptor between the values: "ID: 12345", then " / ", then
    // "DOE JOHN". C asks to merge but its corner is still empty, and E asks with a word instead of
    // a number, so both become notes of their own.
    ASSERT_TRUE(Initialize(Ini("[A]\nTag=0x00100020\nDescriptor=\"ID: \"\nLocation=\"TLC\"\n"
                               "[B]\nTag=0x00100010\nDescriptor=\" / \"\nLocation=\"TLC\"\n"
                               "SamePosition=1\nMPR=5\n"
                               "[C]\nTag=0x00100010\nLocation=\"TRC\"\nSamePosition=1\n"
                               "[D]\nTag=0x00100010\nLocation=\"BRC\"\nSamePosition=true\n"
                               "[E]\nTag=0x00100020\nLocation=\"BRC\"\nSamePosition=true\n")));
    EXPECT_EQ(TopLeft(), std::vector<std::u16string>{u"ID: 12345 / DOE JOHN"});
    // The merged note reads back 1 although B says 5, so the number in a merged entry does not
    // come through as written.
    EXPECT_EQ(info->GetMPRTLC(0), 1);
    EXPECT_EQ(info->GetCountTRC(), 1) << "SamePosition as a corner's first entry is a note";
    EXPECT_EQ(info->GetCountBRC(), 2) << "a word is not a number: SamePosition stays false";
}

TEST_F(Configuration, GeneralSettings) {
    // Numbers may be decimal or hexadecimal: 0x10 reads back as 16.
    ASSERT_TRUE(Initialize(Ini("[General]\nMinFontHeight=9\nMaxFontHeight=0x10\n"
                               "FontWeight=700\nDescription=\"Chest CT\"\n")));
    EXPECT_EQ(info->GetMinFontHeight(), 9);
    EXPECT_EQ(info->GetMaxFontHeight(), 16);
    EXPECT_EQ(info->GetFontWeight(), 700);
    EXPECT_EQ(Text(info->GetDescription()), u"Chest CT");
    EXPECT_STREQ(info->GetStatusText(), "");

    // Quotes are optional for the description, unlike for Location. A stray closing quote is
    // dropped, a lone quote leaves an empty text, and a missing line gives an empty text too.
    const struct {
        const char* line;
        const char16_t* description;
    } descriptions[] = {
        {"Description=Chest CT\"", u"Chest CT"},
        {"Description=\"", u""},
        {"Description=Plain", u"Plain"},
        {"", u""},
    };
    for (const auto& d : descriptions) {
        SCOPED_TRACE(d.line);
        ASSERT_TRUE(Initialize(Ini(std::string("[General]\n") + d.line + "\n")));
        EXPECT_EQ(Text(info->GetDescription()), d.description);
    }
    // Text() turns a null pointer into an empty string, so it is the next line that shows the
    // description is now null and not merely empty.
    EXPECT_EQ(Text(info->SetDescription(nullptr)), u"");
    EXPECT_EQ(info->GetDescription(), nullptr);
}

TEST_F(Configuration, DefaultsWithoutAFile) {
    // A file that does not exist is no error: the object initialises and the built-in values
    // apply. A path that exists but cannot be read fails instead, as the failure test below shows.
    ASSERT_TRUE(Initialize((dir_ / "missing.ini").string()));
    EXPECT_EQ(info->IsInitialized(), TRUE);
    EXPECT_EQ(info->GetMinFontHeight(), 8);
    EXPECT_EQ(info->GetMaxFontHeight(), 20);
    EXPECT_EQ(info->GetFontWeight(), 400);
    EXPECT_EQ(info->IsEmptyTLC(), TRUE);
    EXPECT_EQ(info->IsEmptyBLC(), TRUE);
    EXPECT_EQ(info->GetCountBLC(), 0);
    EXPECT_EQ(info->GetNoteTextBLC(0), nullptr);
    // The empty bottom-left set answers an index with "out-of-range", while an empty top-right set
    // answers "not-initialized", as the read-back test shows.
    EXPECT_STREQ(info->GetStatusText(), "out-of-range");
    // The viewer notes exist whatever the configuration put anywhere.
    EXPECT_EQ(info->SetZoom(2.0), 2.0);
}

// A font change re-applies the rectangle from the corner points; rectangles whose right or
// bottom edge leaves the 32-bit range must come back as the host gave them (found by fuzzing).
TEST_F(Configuration, FontChangesKeepExtremeRectangles) {
    ASSERT_TRUE(Initialize(Ini("[E]\nTag=0x00100010\nLocation=\"TLC\"\n")));
    // The first right edge lies 90 past INT_MAX. The second has the largest height, from near
    // INT_MIN down to a bottom edge at 4. The third combines negative sizes: its right edge falls
    // one below INT_MIN, while its bottom edge is at -1. Width and height must survive even where
    // left plus width does not fit an int.
    const struct {
        int left, top, width, height;
    } rectangles[] = {
        {INT_MAX - 10, 0, 100, 200},
        {0, INT_MIN + 5, 640, INT_MAX},
        {INT_MIN, INT_MAX, -1, INT_MIN},
    };
    for (const auto& r : rectangles) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
        info->SetRect(r.left, r.top, r.width, r.height);
        // Switches between 400 and 700 depending on the current weight, so every round makes a
        // real change. Setting the same weight again might not re-apply the rectangle.
        info->SetFontWeight(info->GetFontWeight() == 700 ? 400 : 700);
        EXPECT_EQ(info->GetWidth(), r.width);
        EXPECT_EQ(info->GetHeight(), r.height);
    }
}

TEST_F(Configuration, FailuresReportInitializationErrorAndDropTheEarlierWrapper) {
    const std::string good = Ini("[E]\nTag=0x00100010\nLocation=\"TLC\"\n");
    // A directory with the name of a configuration file: it exists, so it is not treated as a
    // missing file, but it cannot be read as one.
    fs::create_directories(dir_ / "folder.ini");
    // Each row breaks one condition and leaves the others good. Both spacings must be strictly
    // smaller than the rectangle: 480 between rows fails at height 480, and the good file fails at
    // width 10.
    const struct {
        const char* name;
        std::string ini;
        int width;
        bool dataSet;
    } cases[] = {
        {"columns not below the width", good, 10, true},
        {"rows not below the height", Ini("[General]\nSpaceBetweenRows=480\n"), 640, true},
        {"a file that cannot be read", (dir_ / "folder.ini").string(), 640, true},
        {"no data set", good, 640, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each round from a working object, so IsInitialized being FALSE afterwards means
        // the failed call dropped the earlier state and did not keep it.
        ASSERT_TRUE(Initialize(good));
        EXPECT_EQ(
            info->Initialize(0, 0, c.width, 480, c.ini.c_str(), c.dataSet ? data.Get() : nullptr),
            FALSE);
        EXPECT_STREQ(info->GetStatusText(), "initialization-error");
        EXPECT_EQ(info->IsInitialized(), FALSE);
    }
    // No file name at all is a failure, whereas the name of a missing file gives the defaults.
    EXPECT_EQ(info->Initialize(0, 0, 640, 480, nullptr, data.Get()), FALSE);
    EXPECT_STREQ(info->GetStatusText(), "initialization-error");
    // One more than the refused width of 10 is enough, which fixes the limit exactly. It also
    // shows the object can be initialised again after a row of failures.
    EXPECT_TRUE(Initialize(good, 11));
}

TEST_F(Configuration, ReadBackReportsOutOfRangeAndComposesTheNoteText) {
    ASSERT_TRUE(Initialize(Ini("[A]\nTag=0x00100010\nLocation=\"TLC\"\n"
                               "[B]\nTag=0x00080060\nDescriptor=\"Modality: \"\n"
                               "Location=\"TLC\"\n")));
    EXPECT_EQ(info->GetCountTLC(), 2);
    EXPECT_EQ(Text(info->GetNoteTextTLC(1)), u"Modality: CT");
    // Two notes have the indices 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(info->GetNoteTextTLC(2), nullptr);
    EXPECT_STREQ(info->GetStatusText(), "out-of-range");
    EXPECT_EQ(info->GetNoteTextTRC(-1), nullptr);
    EXPECT_STREQ(info->GetStatusText(), "not-initialized") << "an empty set answers so first";
    // The previous call left "not-initialized", so the text checked next must have been written by
    // this one. The top-left set has notes, hence the different answer to the same index -1.
    EXPECT_EQ(info->GetMPRTLC(-1), 0);
    EXPECT_STREQ(info->GetStatusText(), "out-of-range");
    // A successful read leaves the status as it was.
    EXPECT_EQ(Text(info->GetNoteTextTLC(0)), u"DOE JOHN");
    EXPECT_STREQ(info->GetStatusText(), "out-of-range");
}

TEST_F(Configuration, ViewerNotesFormatTheirNumbers) {
    ASSERT_TRUE(Initialize(Ini("[A]\nTag=0x00100010\nLocation=\"BLC\"\n")));
    const auto bottomLeft = [&](int i) { return Text(info->GetNoteTextBLC(i)); };
    // The five viewer notes also sit in this corner, but the count covers configured notes only.
    EXPECT_EQ(info->GetCountBLC(), 1);
    EXPECT_EQ(bottomLeft(0), u"DOE JOHN");
    EXPECT_EQ(info->SetZoom(1.5), 1.5);
    // A setter returns the value as the note shows it, not as it was passed. Zoom is shown as a
    // whole percentage, so 0.333 becomes 33% and reads back as 0.33, and 0.004 becomes 0% and
    // reads back as 0. The window values keep two decimals, so 399.996 reads back as 400.
    EXPECT_EQ(info->SetZoom(0.333), 0.33);
    EXPECT_EQ(info->GetZoom(), 0.33);
    EXPECT_EQ(info->SetZoom(0.004), 0.0);
    EXPECT_EQ(info->GetZoom(), 0.0);
    EXPECT_EQ(info->SetWC(-1000.5), -1000.5);
    EXPECT_EQ(info->SetWW(399.996), 400.0);
    const WCHAR ps[] = {'P', 'S', '1', 0};
    EXPECT_EQ(Text(info->SetPS(ps)), u"PS1");
    const WCHAR empty[] = {0};
    // An empty text counts as no text: setter and getter both give null, just as VOI does when it
    // is set to null.
    EXPECT_EQ(info->SetPS(empty), nullptr);
    EXPECT_EQ(info->GetPS(), nullptr);
    EXPECT_EQ(info->SetVOI(nullptr), nullptr);
    // The configured note above the viewer notes was never touched.
    EXPECT_EQ(bottomLeft(0), u"DOE JOHN");
}

// [General] WindowSignificantDigits writes WC and WW with that many significant digits; a value
// that is not 1 to 15 is ignored and the notes keep their two decimals.
TEST_F(Configuration, WindowSignificantDigitsSetTheWindowNotesDigits) {
    // With four digits 0.10774 becomes 0.1077 and 2063.7 becomes 2064, so the decimals shrink as
    // the number grows. Hexadecimal 0x3 gives 0.108. The rejected values 0, 16 and "four" behave
    // like the empty line: two decimals, 0.11 and 0.21.
    const struct {
        const char* general;
        double center, width;
        double shownCenter, shownWidth;
    } cases[] = {
        {"WindowSignificantDigits=4", 0.10774, 0.2147, 0.1077, 0.2147},
        {"WindowSignificantDigits=4", 40, 2063.7, 40, 2064},
        {"WindowSignificantDigits=0x3", 0.10774, 0.2147, 0.108, 0.215},
        {"", 0.10774, 0.2147, 0.11, 0.21},
        {"WindowSignificantDigits=0", 0.10774, 0.2147, 0.11, 0.21},
        {"WindowSignificantDigits=16", 0.10774, 0.2147, 0.11, 0.21},
        {"WindowSignificantDigits=four", 0.10774, 0.2147, 0.11, 0.21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.general);
        ASSERT_TRUE(Initialize(Ini(std::string("[General]\n") + c.general + "\n")));
        EXPECT_EQ(info->SetWC(c.center), c.shownCenter);
        EXPECT_EQ(info->SetWW(c.width), c.shownWidth);
        EXPECT_EQ(info->GetWC(), c.shownCenter);
        // The digit setting concerns the window notes; the zoom reads back as usual under every
        // setting.
        EXPECT_EQ(info->SetZoom(1.5), 1.5);
    }
}

// Run by the ctest entry UserLocale.GermanConfiguration, which makes the user German.
TEST_F(Configuration, GermanUserReadsTheWindowDigitsWithADecimalComma) {
    // The user's locale has to be in place before the test starts, so without the variable the
    // test is skipped and does not fail.
    if (std::getenv("VUVEZA_EXPECT_GERMAN_USER") == nullptr)
        GTEST_SKIP() << "run through the ctest entry UserLocale.GermanConfiguration";
    ASSERT_TRUE(Initialize(Ini("[General]\nWindowSignificantDigits=4\n")));
    // The setter's result is read back from the shown text, where such a user has "0,1077". A
    // reader that stopped at the comma would give 0. The negative value covers the sign as well:
    // -886.54 with four digits is -886.5.
    EXPECT_EQ(info->SetWC(0.10774), 0.1077);
    EXPECT_EQ(info->SetWW(-886.54), -886.5);
}

} // namespace

namespace {

// Info objects on several threads initialising from a handful of configuration names at once:
// the process-wide cache must hand each the right file and read each file once.
TEST(ConfigurationCache, ConcurrentInitialisationsShareTheCache) {
    const ScratchDirectory scratch("config-threads");
    const fs::path& dir = scratch.Path();
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        names.push_back((dir / ("t" + std::to_string(i) + ".ini")).string());
        // Each file has its own maximum font height, 10 to 13, so a thread can tell from the
        // object which file it was given.
        std::ofstream(names.back()) << "[General]\nMaxFontHeight=" << 10 + i
                                    << "\n[Name]\nTag=0x00100010\nLocation=\"TLC\"\n";
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // The thread number is captured by value because the loop goes on changing it. Everything
        // else is captured by reference, which holds because the threads are joined before those
        // variables go.
        threads.emplace_back([&, t] {
            TestDataSet data;
            data.Set(0x00100010, "PN", "DOE^JOHN");
            ComRef<IVisualDicomInfoEx1> info(NewInfoObject());
            for (int round = 0; round < 20; ++round) {
                // Shifts the starting file by thread, so different files are asked for at once.
                // With six threads and four files some also meet on the same one: in round 0,
                // threads 0 and 4 both take file 0.
                const int i = (t + round) % 4;
                // Failures are counted in an atomic and checked once after the join, so the
                // threads share no other state of the test.
                if (info->Initialize(0, 0, 640, 480, names[i].c_str(), data.Get()) != TRUE ||
                    info->GetMaxFontHeight() != 10 + i || info->GetCountTLC() != 1)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

LOGFONTA FontOf(HFONT font) {
    LOGFONTA description{};
    // GetObject returns the number of bytes it stored, so anything but the full size means the
    // handle was not a usable font.
    EXPECT_EQ(GetObjectA(font, sizeof description, &description),
              static_cast<int>(sizeof description));
    return description;
}

// Each note is in the list twice, as a shadow and as a text, and the two differ in colour.
// Filtering by colour picks one of them, and the texts keep the order of the list.
std::vector<std::u16string> ShownTexts(const RecordingDisplayList& list, COLORREF color) {
    std::vector<std::u16string> texts;
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities()) {
        // The component hands only text notes to the list.
        auto* note = static_cast<ORN_image::iNOTE*>(entity);
        if (note->IsShown() && note->GetColor() == color)
            texts.push_back(AsU16(note->GetText()));
    }
    return texts;
}

TEST_F(Configuration, FontNameChoosesTheConfiguredFontOrTheDefault) {
    // An empty but quoted FontName still counts as configured: it gets the weight 700 and a
    // negative height, which in a LOGFONT means character height, not cell height. The long name
    // is cut to 31 characters, as lfFaceName has room for 32 including the terminating zero.
    const struct {
        const char* line;
        bool negativeHeight;
        LONG weight;
        const char* face;
    } cases[] = {
        // No configured font: the system's default font, height 0 and weight 400, then grown
        // in cell heights.
        {"", false, 400, ""},
        {"FontName=\"\"", true, 700, ""},
        {"FontName=\"Arial\"", true, 700, "Arial"},
        {"FontName=\"An overly long face name of forty characters\"", true, 700,
         "An overly long face name of for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(Initialize(Ini(std::string("[General]\nFontWeight=700\nMaxFontHeight=14\n") +
                                   c.line + "\n[N]\nTag=0x00100010\nLocation=\"TLC\"\n")));
        const LOGFONTA font = FontOf(info->GetFont());
        EXPECT_EQ(font.lfHeight < 0, c.negativeHeight);
        // Holds for both signs: whichever way the height is measured, the font must not exceed
        // MaxFontHeight.
        EXPECT_LE(std::abs(font.lfHeight), 14);
        if (c.negativeHeight) {
            EXPECT_EQ(font.lfHeight, -14) << "a few notes fit at the largest height";
        }
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_STREQ(font.lfFaceName, c.face);
    }
}

TEST_F(Configuration, AttachedNotesCarryTheConfiguredColourOverBlackShadows) {
    ASSERT_TRUE(Initialize(Ini("[General]\nFontColor=0x0000FF\n"
                               "[N]\nTag=0x00100010\nLocation=\"TLC\"\n")));
    RecordingDisplayList list;
    EXPECT_TRUE(info->Attach(list.Holder()));
    EXPECT_STREQ(info->GetStatusText(), "");
    EXPECT_TRUE(info->IsAttached());
    // Six notes (one configured, five viewer notes), each a shadow and a text.
    EXPECT_EQ(list.Entities().size(), 12u);
    EXPECT_EQ(
        ShownTexts(list, 0x0000FF),
        (std::vector<std::u16string>{u"DOE JOHN", u"Zoom: ", u"PS: ", u"VOI: ", u"WC: ", u"WW: "}));
    EXPECT_EQ(ShownTexts(list, 0).size(), 6u);

    EXPECT_EQ(info->SetZoom(2.0), 2.0);
    EXPECT_EQ(info->SetWC(40), 40.0);
    const auto texts = ShownTexts(list, 0x0000FF);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"Zoom: 200%"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"WC: 40.00"), texts.end());

    // Attaching to no list is refused, and it also ends the current attachment: the notes leave
    // the old list. The refusal does not last, as the next Attach with a real list succeeds.
    EXPECT_FALSE(info->Attach(nullptr));
    EXPECT_STREQ(info->GetStatusText(), "cannot-be-attached");
    EXPECT_FALSE(info->IsAttached());
    EXPECT_TRUE(list.Entities().empty());
    EXPECT_TRUE(info->Attach(list.Holder()));
    EXPECT_EQ(info->Detach(), TRUE);
    EXPECT_FALSE(info->IsAttached());
    EXPECT_TRUE(list.Entities().empty());
}

// Every failure Initialize and Attach can meet, transient and persistent: the status says what
// failed, no display note stays in the list (nor leaks: the sanitizer build checks), and the
// object works again afterwards.
TEST_F(Configuration, EachInjectedFailureIsReportedAndRecoveredFrom) {
    VUVEZA_NEED_FAULTS();
    using vuveza::fault::Site;
    // Two notes in different corners, so a fault can also strike when part of the work is done and
    // there is something to undo.
    const std::string ini = Ini("[General]\nFontName=\"Arial\"\n"
                                "[N]\nTag=0x00100010\nLocation=\"TLC\"\n"
                                "[I]\nTag=0x00100020\nLocation=\"BRC\"\n");
    RecordingDisplayList list;
    bool initialized = false;
    bool attached = false;
    std::string initializeStatus;
    std::string attachStatus;
    const auto initializeAndAttach = [&] {
        initialized = Initialize(ini);
        initializeStatus = info->GetStatusText();
        // Attach is tried only after a successful Initialize. If that failed, attachStatus merely
        // repeats its text, which is why the check looks at attachStatus in the initialised case
        // alone.
        attached = initialized && info->Attach(list.Holder());
        attachStatus = info->GetStatusText();
    };
    const auto reportedAndRecovered = [&](const InjectedFault& fault) {
        if (initialized) {
            EXPECT_EQ(initializeStatus, "");
            EXPECT_EQ(attachStatus, attached ? "" : "cannot-be-attached");
        } else {
            EXPECT_EQ(initializeStatus, "initialization-error");
            EXPECT_EQ(info->IsInitialized(), FALSE);
        }
        // Without a fault everything must succeed. The reverse is not demanded: a run may meet a
        // fault and still attach.
        EXPECT_TRUE(attached || fault.reached);
        // Must come before the list is checked, because after a successful run the notes are
        // rightly still in it. Once the object is uninitialised, anything left there was lost
        // track of.
        info->Uninitialize();
        EXPECT_TRUE(list.Entities().empty()) << "a display note was left in the list";

        // The same object and the same file are used again, so neither the object nor the
        // configuration cache may keep a trace of the failure.
        ASSERT_TRUE(Initialize(ini));
        EXPECT_TRUE(info->Attach(list.Holder()));
        EXPECT_EQ(info->GetCountTLC(), 1);
        info->Uninitialize();
    };
    for (Site site :
         {Site::HeapCreate, Site::HeapAlloc, Site::FontCreate, Site::TextMeasure, Site::NoteCreate})
        WalkFaults(site, {.body = initializeAndAttach, .check = reportedAndRecovered});
}

} // namespace
