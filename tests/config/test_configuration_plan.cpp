// The plan on its own: which keys count as Tag<i>, and that a tag list follows the keys the
// section has, whatever count it names (the component's results for the same files are in
// test_configuration and test_lint_agreement).
#include "vuveza/ConfigurationPlan.h"

#include <gtest/gtest.h>

namespace {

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
        const auto plan =
            PlanConfiguration(vuveza::config::IniFile::Parse(std::string("[E]\n") + c.section));
        ASSERT_EQ(plan.visits.size(), 1u);
        EXPECT_EQ(plan.visits[0].tags, c.tags) << c.section;
    }
}

} // namespace
