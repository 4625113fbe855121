// The plan on its own: which keys count as Tag<i>, that a tag list follows the keys the section
// has, whatever count it names, and that every key it lists as read is read (the component's
// results for the same files are in test_configuration and test_lint_agreement).
#include "vuveza/ConfigurationPlan.h"

#include <gtest/gtest.h>

namespace {

using vuveza::config::IniFile;
using vuveza::config::PlanConfiguration;
using vuveza::config::TagKeyIndex;

TEST(ConfigurationPlan, TagKeysAreTagAndADecimalIndexAsLookupsSpellIt) {
    const struct {
        const char* key;
        std::optional<std::int32_t> index;
    } cases[] = {
        {"Tag0", 0},
        {"tag12", 12},
        {"TAG2147483647", 2147483647},
        {"Tag", std::nullopt},
        {"Tag01", std::nullopt},
        {"Tag-1", std::nullopt},
        {"Tags", std::nullopt},
        {"Tag 1", std::nullopt},
        {"Tag2147483648", std::nullopt},
        {"Xag1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagKeyIndex(c.key), c.index) << c.key;
}

TEST(ConfigurationPlan, TagListsHoldThePresentKeysBelowTheCountInIndexOrder) {
    const struct {
        const char* section;
        std::vector<std::uint32_t> tags;
    } cases[] = {
        {"NumberOfTags=3\nTag2=0x30\nTag0=0x10\nTag1=0\nTag3=0x40\n", {0x10, 0x30}},
        {"NumberOfTags=400080050\nTag400080049=0x50\nTag400080050=0x60\n", {0x50}},
        {"NumberOfTags=2147483647\n", {}},
        {"NumberOfTags=2\nTag1=0x10\nTAG1=0x20\nTag0=word\n", {0x20}},
        {"NumberOfTags=-1\nTag0=0x10\n", {}},
        {"NumberOfTags=x\nTag0=0x10\nTag=0x20\n", {}},
        {"Tag=0x20\nTag0=0x10\n", {0x20}},
        {"Tag=0\n", {}},
    };
    for (const auto& c : cases) {
        const auto plan = PlanConfiguration(IniFile::Parse(std::string("[E]\n") + c.section));
        ASSERT_EQ(plan.visits.size(), 1u);
        EXPECT_EQ(plan.visits[0].tags, c.tags) << c.section;
    }
}

// The list keys split at "|" and trim their parts; a ValueMap pair needs "=" and a stored value.
// Quoted keys lose their first and last character, quotes or not.
TEST(ConfigurationPlan, ValueKeysReadTheirListsAndNames) {
    using vuveza::config::ValueFormat;
    using vuveza::config::ValueMapping;
    const auto visit = [](const std::string& keys) {
        return PlanConfiguration(IniFile::Parse("[E]\nTag=0x00100010\n" + keys)).visits.at(0);
    };
    EXPECT_EQ(visit("ValueMap=\" WSD = Workstation |DV=Digitized video||x|=y|A==B\"\n").valueMap,
              (std::vector<ValueMapping>{
                  {"WSD", "Workstation"}, {"DV", "Digitized video"}, {"A", "=B"}}));
    EXPECT_EQ(visit("EmptyValues=\"0| UNUSED ||\"\n").emptyValues,
              (std::vector<std::string>{"0", "UNUSED"}));
    EXPECT_EQ(visit("EmptyValues=0|UNUSED\n").emptyValues, (std::vector<std::string>{"UNUSE"}));
    EXPECT_EQ(visit("Separator=\", \"\n").separator, ", ");
    EXPECT_EQ(visit("Separator=\"\"\n").separator, "");
    EXPECT_EQ(visit("").separator, std::nullopt);
    EXPECT_EQ(visit("ValueFormat=\"age\"\n").valueFormat, ValueFormat::Age);
    EXPECT_EQ(visit("ValueFormat=\"duration\"\n").valueFormat, ValueFormat::Duration);
    for (const char* unknown : {"ValueFormat=\"Age\"\n", "ValueFormat=age\n", ""})
        EXPECT_EQ(visit(unknown).valueFormat, std::nullopt) << unknown;
    EXPECT_TRUE(visit("Separator=\"\"\n").ReadsEachValue());
    EXPECT_FALSE(visit("ValueMap=\"x\"\nEmptyValues=\"\"\n").ReadsEachValue());
}

TEST(ConfigurationPlan, GlanceSettingsAndTheirDefaults) {
    using vuveza::config::ShadowStyle;
    const auto general = [](const std::string& keys) {
        return PlanConfiguration(IniFile::Parse("[General]\n" + keys)).general;
    };
    const auto defaults = general("");
    EXPECT_FALSE(defaults.cutLongNotes);
    EXPECT_FALSE(defaults.hideEmptyViewerNotes);
    EXPECT_EQ(defaults.burnedInShadowStyle, std::nullopt);
    EXPECT_TRUE(general("CutLongNotes=1\n").cutLongNotes);
    EXPECT_TRUE(general("HideEmptyViewerNotes=0x1\n").hideEmptyViewerNotes);
    EXPECT_EQ(general("ShadowStyle=\"box\"\n").shadowStyle, ShadowStyle::Box);
    EXPECT_EQ(general("BurnedInShadowStyle=\"box\"\n").burnedInShadowStyle, ShadowStyle::Box);
    EXPECT_EQ(general("BurnedInShadowStyle=\"drop\"\n").burnedInShadowStyle, ShadowStyle::Drop);
    EXPECT_EQ(general("BurnedInShadowStyle=\"Box\"\n").burnedInShadowStyle, std::nullopt);
}

// A key listed as read that no reader reads would pass lint's "not one the component reads"
// check and still do nothing. Each listed key is given a value that differs from its default as
// a number and one that differs as quoted text; one of them must change the plan.
bool ChangesThePlan(const std::string& section, std::string_view key) {
    const auto before = PlanConfiguration(IniFile::Parse(section));
    for (const char* value : {"1", "\"outline\"", "\"A=B\"", "\"age\""}) {
        const auto after =
            PlanConfiguration(IniFile::Parse(section + std::string(key) + "=" + value + "\n"));
        if (!(after.general == before.general && after.visits == before.visits))
            return true;
    }
    return false;
}

TEST(ConfigurationPlan, EveryKeyItListsAsReadChangesThePlan) {
    for (const std::string_view key : vuveza::config::kSettingKeys)
        EXPECT_TRUE(ChangesThePlan("[General]\n", key)) << key;
    for (const std::string_view key : vuveza::config::kGlanceSettingKeys)
        EXPECT_TRUE(ChangesThePlan("[General]\n", key)) << key;
    for (const std::string_view key : vuveza::config::kWindowSettingKeys)
        EXPECT_TRUE(ChangesThePlan("[General]\n", key)) << key;
    for (const std::string_view key : vuveza::config::kEntryKeys)
        EXPECT_TRUE(ChangesThePlan("[E]\nTag=0x00100010\nLocation=\"TLC\"\n", key)) << key;
    for (const std::string_view key : vuveza::config::kGlanceEntryKeys)
        EXPECT_TRUE(ChangesThePlan("[E]\nTag=0x00100010\nLocation=\"TLC\"\n", key)) << key;
}

} // namespace
