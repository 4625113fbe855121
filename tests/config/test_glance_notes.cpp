// The keys of an overlay read at a glance, through the Info object and the recording display
// list: values mapped, counted as empty, listed, and shown as ages and durations.
#include "ConfigurationFixture.h"

namespace vuveza::test {
namespace {

using Texts = std::vector<std::u16string>;

struct ValueCase {
    const char* vr;
    std::string stored;
    const char* keys;
    Texts shown; // the entry's line, or none when it takes no line
};

// One entry with HideWhenEmpty: its line, or no line when no value is left.
TEST_F(Configuration, ValueKeysMapCountAsEmptyListAndFormatValues) {
    const ValueCase cases[] = {
        // Maps: each value that reads as a stored value shows its text.
        {"CS",
         "ISO_15444_1",
         "ValueMap=\"ISO_10918_1=JPEG|ISO_15444_1=JPEG 2000\"",
         {u"V: JPEG 2000"}},
        {"CS", "WSD ", "ValueMap=\"WSD=Workstation\"", {u"V: Workstation"}},
        {"CS", "wsd", "ValueMap=\"WSD=Workstation\"", {u"V: wsd"}},
        {"CS", "DV", "ValueMap=\"WSD=Workstation\"", {u"V: DV"}},
        {"CS", "ISO_10918_1\\ISO_10918_1", "ValueMap=\"ISO_10918_1=JPEG\"", {u"V: JPEG\\JPEG"}},
        // Lists: empty and repeated values go, the rest are joined by the separator.
        {"CS",
         "ISO_10918_1\\ISO_10918_1",
         "ValueMap=\"ISO_10918_1=JPEG\"\nSeparator=\", \"",
         {u"V: JPEG"}},
        {"LO", "9d\\6L3\\", "Separator=\", \"", {u"V: 9d, 6L3"}},
        {"LO", "9d\\ 6L3 \\9d", "Separator=\"\"", {u"V: 9d6L3"}},
        {"LO", "C5-1\\UNUSED\\UNUSED", "EmptyValues=\"UNUSED\"\nSeparator=\", \"", {u"V: C5-1"}},
        {"LO", "C5-1\\UNUSED", "ValueMap=\"UNUSED=\"\nSeparator=\", \"", {u"V: C5-1"}},
        {"LO", "\\\\", "Separator=\", \"", {}},
        {"LO", "UNUSED\\UNUSED", "EmptyValues=\"UNUSED\"", {}},
        {"DS", "1.234\\1.2341", "Decimals=2\nSeparator=\", \"\nSuffix=\" mm\"", {u"V: 1.23 mm"}},
        // Values that count as none: numbers compare as numbers, text as written.
        {"IS", "1", "EmptyValues=\"1\"", {}},
        {"IS", "2", "EmptyValues=\"1\"", {u"V: 2"}},
        {"DS", "0.000", "EmptyValues=\"0\"", {}},
        {"DS", "-0", "EmptyValues=\"0\"", {}},
        {"DS", " 00 ", "EmptyValues=\"0.0\"", {}},
        {"DS", "0.5", "EmptyValues=\"0\"", {u"V: 0.5"}},
        {"DS", "0\\2", "EmptyValues=\"0\"\nSeparator=\"/\"", {u"V: 2"}},
        {"CS", "NONE", "EmptyValues=\"none\"", {u"V: NONE"}},
        // Ages and durations.
        {"AS", "036Y", "ValueFormat=\"age\"", {u"V: 36 y"}},
        {"AS", "004M", "ValueFormat=\"age\"", {u"V: 4 m"}},
        {"AS", "012D", "ValueFormat=\"age\"", {u"V: 12 d"}},
        {"AS", "002W", "ValueFormat=\"age\"", {u"V: 2 w"}},
        {"AS", "000Y", "ValueFormat=\"age\"", {u"V: 0 y"}},
        {"AS", "36", "ValueFormat=\"age\"", {u"V: 36"}},
        {"AS", "036Y", "ValueFormat=\"Age\"", {u"V: 036Y"}},
        {"DS", "1210434", "ValueFormat=\"duration\"", {u"V: 20 min 10 s"}},
        {"DS", "250", "ValueFormat=\"duration\"", {u"V: 250 ms"}},
        {"DS", "12000.4", "ValueFormat=\"duration\"", {u"V: 12 s"}},
        {"IS", "60000", "ValueFormat=\"duration\"", {u"V: 1 min"}},
        {"IS", "3900000", "ValueFormat=\"duration\"", {u"V: 1 h 5 min"}},
        {"DS", "-5", "ValueFormat=\"duration\"", {u"V: -5"}},
        {"DS", "1e400", "ValueFormat=\"duration\"", {u"V: 1e400"}},
        {"LO", "long", "ValueFormat=\"duration\"", {u"V: long"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vr << " " << c.stored << " / " << c.keys);
        data.Set(0x00181030, c.vr, c.stored);
        ASSERT_TRUE(Initialize(Ini(std::string("[V]\nTag=0x00181030\nDescriptor=\"V: \"\n") +
                                   c.keys + "\nHideWhenEmpty=1\nLocation=\"BRC\"\n")));
        EXPECT_EQ(Corner("BRC"), c.shown);
    }
    // No value left is no value: the DefaultValue shows, as written.
    data.Set(0x00181030, "IS", "1");
    ASSERT_TRUE(Initialize(Ini("[V]\nTag=0x00181030\nEmptyValues=\"1\"\nDefaultValue=\"-\"\n"
                               "Suffix=\" x\"\nLocation=\"BRC\"\n")));
    EXPECT_EQ(Corner("BRC"), Texts{u"-"});
}

} // namespace
} // namespace vuveza::test
