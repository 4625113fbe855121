// The keys of an overlay read at a glance, through the Info object and the recording display
// list: values mapped, counted as empty, listed, and shown as ages and durations.
#include "ConfigurationFixture.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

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

// The display notes of a list in the text colour (white), by their text.
ORN_image::iNOTE* TextEntity(const RecordingDisplayList& list, const std::u16string& text) {
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities()) {
        auto* note = static_cast<ORN_image::iNOTE*>(entity);
        if (AsU16(note->GetText()) == text && note->GetColor() == 0xFFFFFF)
            return note;
    }
    return nullptr;
}

// The first row a shown note paints on a black 640 x 480 canvas; -1 when it paints nothing.
int InkTop(ORN_image::iNOTE& note) {
    Canvas canvas(640, 480, 0);
    EXPECT_TRUE(note.DrawClipped(canvas.dc(), RECT{0, 0, 640, 480}, 0));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.At(x, y) != 0)
                return y;
    return -1;
}

// The viewer's text notes (PS, VOI) without a value take no line with HideEmptyViewerNotes: the
// bottom-left stack closes up, and a note that gets a value takes its line again (and the font
// is fitted to the taller stack). Zoom, WC and WW always keep theirs, and without the key empty
// ones show their names.
TEST_F(Configuration, EmptyViewerNotesTakeNoLineAndCloseTheirStack) {
    data.Set(0x00200011, "IS", "7");
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "HideEmptyViewerNotes=1" : "without the key");
        ASSERT_TRUE(Initialize(Ini(std::string("[General]\nFontName=\"Arial\"\n"
                                               "MinFontHeight=12\nMaxFontHeight=12\n") +
                                   (hide ? "HideEmptyViewerNotes=1\n" : "") +
                                   "[Se]\nTag=0x00200011\nDescriptor=\"Se: \"\n"
                                   "Location=\"BLC\"\n")));
        RecordingDisplayList list;
        ASSERT_TRUE(info->Attach(list.Holder()));
        info->SetZoom(2.0);
        info->SetWC(40);
        info->SetWW(400);
        EXPECT_EQ(Corner("BLC"), Texts{u"Se: 7"});
        auto* series = TextEntity(list, u"Se: 7");
        auto* zoom = TextEntity(list, u"Zoom: 200%");
        auto* centre = TextEntity(list, u"WC: 40.00");
        auto* ps = TextEntity(list, u"PS: ");
        ASSERT_TRUE(series && zoom && centre && ps);
        const int pitch = InkTop(*zoom) - InkTop(*series);
        ASSERT_GT(pitch, 0);
        EXPECT_EQ(ps->IsShown(), !hide);
        EXPECT_EQ(InkTop(*centre) - InkTop(*zoom), (hide ? 1 : 3) * pitch);

        EXPECT_EQ(Text(info->SetPS(u"Lung")), u"Lung");
        auto* lung = TextEntity(list, u"PS: Lung");
        centre = TextEntity(list, u"WC: 40.00");
        zoom = TextEntity(list, u"Zoom: 200%");
        ASSERT_TRUE(lung && centre && zoom);
        EXPECT_TRUE(lung->IsShown());
        EXPECT_EQ(InkTop(*centre) - InkTop(*zoom), (hide ? 2 : 3) * pitch);
        EXPECT_EQ(Text(info->SetPS(u"")), u"");
        zoom = TextEntity(list, u"Zoom: 200%");
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(InkTop(*zoom) - InkTop(*series), pitch);
        info->Detach();
    }
}

// The fit counts the lines a stack takes: at 12 pixels (a cell of 14) a top-left note and the
// bottom-left stack of six lines need 113 pixels, of four lines 79; with PS and VOI empty, 100
// pixels are enough. A PS that takes its line back fits the font again: smaller, or hidden.
TEST_F(Configuration, TheFitCountsTheLinesEmptyViewerNotesLeave) {
    data.Set(0x00200011, "IS", "7");
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "HideEmptyViewerNotes=1" : "without the key");
        const std::string ini = Ini(std::string("[General]\nFontName=\"Arial\"\n"
                                                "MinFontHeight=12\nMaxFontHeight=12\n"
                                                "SpaceBetweenRows=0\nSpaceBetweenNotes=3\n") +
                                    (hide ? "HideEmptyViewerNotes=1\n" : "") +
                                    "[Name]\nTag=0x00100010\nLocation=\"TLC\"\n"
                                    "[Se]\nTag=0x00200011\nLocation=\"BLC\"\n");
        ASSERT_TRUE(Initialize(ini, 640, 100));
        EXPECT_EQ(info->IsVisible(), hide ? TRUE : FALSE);
        info->SetPS(u"Lung");
        info->SetVOI(u"Soft");
        EXPECT_EQ(info->IsVisible(), FALSE);
    }
}

} // namespace
} // namespace vuveza::test
