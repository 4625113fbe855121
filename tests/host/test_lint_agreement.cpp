// --lint and Initialize read one plan. For each configuration of a table and the shipped
// default.ini, and for each Modality it names plus one it does not and none at all, the corner
// stacks --lint explains are the notes the component builds, line for line, and the General
// settings it reports are the ones the Info object reads back.
#include "host/dicom/DicomReadingFunctions.h"

#include "vuveza/ViewerNotes.h"
#include "vuveza/test/ComponentFixture.h"
#include "vuveza/test/ScratchDirectory.h"
#include "vuveza/test/TestDataSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using namespace vuveza;
using namespace vuveza::config;
using namespace vuveza::test;

namespace {

constexpr std::uint32_t kModalityTag = 0x00080060;

std::u16string Widened(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

std::u16string Text(const WCHAR* text) {
    return text != nullptr ? std::u16string(AsU16(text)) : std::u16string();
}

// What a line shows when the data set holds only its Modality: each entry's descriptor, then
// the Modality (and the entry's suffix) where the entry asks for it, else its default value.
// An entry that HideWhenEmpty hides adds nothing, and the first part shown begins the line
// without its leading blanks; a line whose parts are all hidden is no line (nothing).
std::optional<std::u16string> ExpectedLine(const ConfigurationPlan& plan,
                                           const host::StackLine& line,
                                           const std::string& modality) {
    std::optional<std::u16string> text;
    for (const std::size_t index : line.visits) {
        const SectionVisit& visit = plan.visits[index];
        const bool asksForModality =
            !modality.empty() &&
            std::find(visit.tags.begin(), visit.tags.end(), kModalityTag) != visit.tags.end();
        const std::string value = asksForModality ? modality + visit.suffix : visit.defaultValue;
        if (value.empty() && visit.hideWhenEmpty)
            continue;
        std::string descriptor = visit.descriptor;
        if (!text && index != line.visits.front())
            descriptor.erase(0, descriptor.find_first_not_of(' '));
        text = text.value_or(u"") + Widened(descriptor) + Widened(value);
    }
    return text;
}

using Info = ORN_image_com::IVisualDicomInfoEx1;

int NoteCount(Info& info, Corner corner) {
    switch (corner) {
    case Corner::TopLeft:
        return info.GetCountTLC();
    case Corner::TopRight:
        return info.GetCountTRC();
    case Corner::BottomLeft:
        return info.GetCountBLC();
    case Corner::BottomRight:
        return info.GetCountBRC();
    }
    return -1;
}

std::u16string NoteText(Info& info, Corner corner, int index) {
    switch (corner) {
    case Corner::TopLeft:
        return Text(info.GetNoteTextTLC(index));
    case Corner::TopRight:
        return Text(info.GetNoteTextTRC(index));
    case Corner::BottomLeft:
        return Text(info.GetNoteTextBLC(index));
    case Corner::BottomRight:
        return Text(info.GetNoteTextBRC(index));
    }
    return {};
}

void ExpectAgreement(const std::string& path, const std::string& text) {
    const IniFile ini = IniFile::Parse(text);
    std::vector<std::string> modalities = {"", "OT"};
    for (const SectionVisit& visit : PlanConfiguration(ini).visits)
        if (visit.modality &&
            std::find(modalities.begin(), modalities.end(), *visit.modality) == modalities.end())
            modalities.push_back(*visit.modality);

    for (const std::string& modality : modalities) {
        SCOPED_TRACE("Modality \"" + modality + "\"");
        const host::LintReport lint = host::LintConfiguration(ini, path, {modality});
        ASSERT_EQ(lint.stacks.size(), 1u);
        const host::ModalityStacks& stacks = lint.stacks.front();

        TestDataSet data;
        if (!modality.empty())
            data.Set(kModalityTag, "CS", modality);
        ComRef<Info> info{NewInfoObject()};
        ASSERT_EQ(info->Initialize(0, 0, 4000, 4000, path.c_str(), data.Get()), TRUE);

        EXPECT_EQ(info->GetMinFontHeight(), lint.plan.general.minFontHeight);
        EXPECT_EQ(info->GetMaxFontHeight(), lint.plan.general.maxFontHeight);
        EXPECT_EQ(info->GetFontWeight(), lint.plan.general.fontWeight);
        EXPECT_EQ(Text(info->GetDescription()), Widened(lint.plan.general.description));

        for (const Corner corner : kCorners) {
            SCOPED_TRACE(std::string(CornerName(corner)));
            auto lines = stacks.corners[CornerIndex(corner)];
            if (corner == Corner::BottomLeft) {
                // The viewer notes close the corner; the Info object does not count them.
                ASSERT_GE(lines.size(), kViewerNotes.size());
                for (std::size_t i = 0; i < kViewerNotes.size(); ++i)
                    EXPECT_EQ(lines[lines.size() - kViewerNotes.size() + i].viewerNote,
                              kViewerNotes[i].name);
                lines.resize(lines.size() - kViewerNotes.size());
            }
            std::vector<std::u16string> expected;
            for (const host::StackLine& line : lines)
                if (const auto shown = ExpectedLine(lint.plan, line, modality))
                    expected.push_back(*shown);
            ASSERT_EQ(NoteCount(*info.get(), corner), static_cast<int>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(NoteText(*info.get(), corner, static_cast<int>(i)), expected[i])
                    << "line " << i;
        }
    }
}

class LintAgreement : public testing::Test {
protected:
    // A name of its own for each file: the component caches configurations by name.
    std::string Write(const std::string& text) {
        return scratch_.Write("c" + std::to_string(files_++) + ".ini", text);
    }

    ScratchDirectory scratch_{"lint"};
    int files_ = 0;
};

TEST_F(LintAgreement, OverTheConfigurationTable) {
    const char* const configurations[] = {
        "",
        "[General]\nMinFontHeight=9\nMaxFontHeight=0x10\nFontWeight=700\nDescription=\"Chest\"\n",
        // Merging, a corner's first entry with SamePosition, drops, Modality filters.
        "[A]\nTag=0x00100010\nDescriptor=\"A:\"\nDefaultValue=\"a\"\nLocation=\"TLC\"\n"
        "[B]\nTag=0x00100020\nDescriptor=\"B:\"\nDefaultValue=\"b\"\nLocation=\"TLC\"\n"
        "SamePosition=1\n"
        "[C]\nTag=0x00100020\nDescriptor=\"C:\"\nLocation=\"xTRCx\"\nSamePosition=1\n"
        "[D]\nModality=\"MR\"\nTag=0x00080060\nDescriptor=\"D:\"\nLocation=\"BLC\"\n"
        "[E]\nModality=\"CT\"\nTag=0x00080060\nDescriptor=\"E:\"\nLocation=\"BRC TLC\"\n"
        "[F]\nTag=0x00100010\nDescriptor=\"F:\"\n"
        "[G]\nTag=0x00100010\nDescriptor=\"G:\"\nLocation=\"tlc\"\n"
        "[H]\nModality=CT\nTag=0x00080060\nDescriptor=\"H:\"\nLocation=\"BRC\"\n"
        "[I]\nDescriptor=\"I:\"\nLocation=\"BRC\"\n"
        "[J]\nTag=0x00100010\nDescriptor=\"J:\"\nLocation=\"BRC\"\nSamePosition=true\n",
        // A later section of the same name is what every visit of the name reads.
        "[Dup]\nTag=0x00100010\nDescriptor=\"first\"\nLocation=\"TRC\"\n"
        "[dup]\nTag=0x00080060\nDescriptor=\"last\"\nLocation=\"BRC\"\nSamePosition=1\n"
        "[General]\nTag=0x00080060\nDescriptor=\"G\"\nLocation=\"TLC\"\n",
        // Alternatives: the first present tag wins, NumberOfTags beats Tag, huge counts.
        "[K]\nNumberOfTags=3\nTag0=0x00100010\nTag2=0x00080060\nTag=0x00100010\n"
        "Descriptor=\"K:\"\nDefaultValue=\"k\"\nLocation=\"TLC\"\n"
        "[L]\nNumberOfTags=400080050\nTAG400080049=0x00080060\nTag01=0x00100010\n"
        "Descriptor=\"L:\"\nDefaultValue=\"l\"\nLocation=\"TRC\"\n"
        "[M]\nNumberOfTags=1\nTag1=0x00080060\nDescriptor=\"M:\"\nDefaultValue=\"m\"\n"
        "Location=\"BLC\"\n"
        "[N]\nNumberOfTags=-4\nTag0=0x00080060\nDefaultValue=\"n\"\nLocation=\"BLC\"\n",
        // Hidden lines and hidden parts of a line, suffixes, decimals that leave text alone.
        "[A]\nTag=0x00100010\nDescriptor=\"A:\"\nLocation=\"TLC\"\nHideWhenEmpty=1\n"
        "[B]\nTag=0x00080060\nDescriptor=\"  B:\"\nLocation=\"TLC\"\nSamePosition=1\n"
        "Suffix=\" b\"\nDecimals=2\n"
        "[C]\nTag=0x00100010\nDescriptor=\"C:\"\nLocation=\"TLC\"\nSamePosition=1\n"
        "HideWhenEmpty=1\n"
        "[D]\nTag=0x00100010\nDescriptor=\"D:\"\nDefaultValue=\"d\"\nLocation=\"BRC\"\n"
        "HideWhenEmpty=1\nSuffix=\" d\"\n"
        "[E]\nTag=0x00100010\nDescriptor=\"E:\"\nLocation=\"BRC\"\nHideWhenEmpty=1\n"
        "[F]\nTag=0x00100010\nDescriptor=\"F:\"\nLocation=\"BRC\"\nHideWhenEmpty=1\n"
        "SamePosition=1\n",
        // Both Modality texts are compared trimmed and without letter case: " CT", "\tCT" and
        // "ct" in the file match CT, "C T" does not.
        "[A]\nModality=\" CT\"\nTag=0x00100010\nDefaultValue=\"a\"\nLocation=\"TLC\"\n"
        "[B]\nModality=\"\tCT\"\nTag=0x00100010\nDefaultValue=\"b\"\nLocation=\"TRC\"\n"
        "[C]\nModality=\"CT\"\nTag=0x00100010\nDefaultValue=\"c\"\nLocation=\"BRC\"\n"
        "[D]\nModality=\"ct\"\nTag=0x00100010\nDefaultValue=\"d\"\nLocation=\"BLC\"\n"
        "[E]\nModality=\"C T\"\nTag=0x00100010\nDefaultValue=\"e\"\nLocation=\"BLC\"\n",
    };
    for (const char* text : configurations) {
        SCOPED_TRACE(text);
        ExpectAgreement(Write(text), text);
    }
}

// Lint tells a key the plan reads from one it does not by the plan's own lists: the settings in
// "General" only, the entry keys and Tag<i> in every section.
TEST(LintKeys, AKeyIsUnreadExactlyWhenThePlanDoesNotListIt) {
    const auto unread = [](const std::string& section, std::string_view key) {
        const std::string text = "[" + section + "]\n" + std::string(key) + "=1\n";
        return host::LintConfiguration(IniFile::Parse(text), "keys.ini", {})
                   .text.find("is not one the component reads") != std::string::npos;
    };
    for (const std::string_view key : kSettingKeys) {
        EXPECT_FALSE(unread("General", key)) << key;
        EXPECT_TRUE(unread("E", key)) << key;
    }
    for (const std::string_view key : kEntryKeys) {
        EXPECT_FALSE(unread("General", key)) << key;
        EXPECT_FALSE(unread("E", key)) << key;
    }
    EXPECT_FALSE(unread("E", "tag7"));
    EXPECT_TRUE(unread("E", "Tags"));
}

TEST_F(LintAgreement, OverTheShippedConfiguration) {
    const std::string path = std::string(VUVEZA_SOURCE_DIR) + "/config/default.ini";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    ExpectAgreement(path, text.str());
}

} // namespace
