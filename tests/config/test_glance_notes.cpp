// The keys of an overlay read at a glance, through the Info object and the recording display
// list: values mapped, counted as empty, listed, and shown as ages and durations.
#include "ConfigurationFixture.h"
#include "vuveza/test/GdiCanvas.h"
#include "vuveza/test/RecordingDisplayList.h"

#include <algorithm>
#include <map>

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

        EXPECT_EQ(Text(info->SetPS(AsWide(u"Lung"))), u"Lung");
        auto* lung = TextEntity(list, u"PS: Lung");
        centre = TextEntity(list, u"WC: 40.00");
        zoom = TextEntity(list, u"Zoom: 200%");
        ASSERT_TRUE(lung && centre && zoom);
        EXPECT_TRUE(lung->IsShown());
        EXPECT_EQ(InkTop(*centre) - InkTop(*zoom), (hide ? 2 : 3) * pitch);
        EXPECT_EQ(Text(info->SetPS(AsWide(u""))), u"");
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
        info->SetPS(AsWide(u"Lung"));
        info->SetVOI(AsWide(u"Soft"));
        EXPECT_EQ(info->IsVisible(), FALSE);
    }
}

// The texts the list's shown notes draw in the text colour.
Texts ShownTexts(const RecordingDisplayList& list) {
    Texts texts;
    for (ORN_image::iDISPLAY_ENTITY* entity : list.Entities()) {
        auto* note = static_cast<ORN_image::iNOTE*>(entity);
        if (note->IsShown() && note->GetColor() == 0xFFFFFF)
            texts.emplace_back(AsU16(note->GetText()));
    }
    return texts;
}

bool Contains(const Texts& texts, const std::u16string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

struct CutCase {
    const char* corner; // of the long entry
    const char* entry;  // its keys, Location aside
    int width;          // of the rectangle: the row's two corners may take it together
    Texts shown;        // notes as they are drawn; none: the overlay is hidden
};

// On the test face at height 10 every code unit is 5 pixels wide, and a note as wide as its text
// rounded down to even pixels. "DOE JOHN" (40 pixels) stands top left; the long entry goes into
// one corner, "ID: 12345" (44) into the other corner of its row. The widest notes are cut to one
// width, as wide as the row lets them be: after the label, between grapheme clusters, without
// trailing blanks, with an ellipsis, keeping at least one character; a right-to-left run only
// before a blank, with the ellipsis before the run (its end, on the left). Only when not even
// that fits is the overlay hidden.
TEST_F(Configuration, CutLongNotesCutsTheWidestNotesInsteadOfHidingTheOverlay) {
    VUVEZA_REQUIRE_TEST_FACE();
    const char* site = "Tag=0x00080080\nDescriptor=\"Site: \"";
    std::string accents; // e and a combining acute accent, six times
    for (int i = 0; i < 6; ++i)
        accents += "e\xCC\x81";
    const CutCase cases[] = {
        {"TLC", "Tag=0x00080080", 100, {u"JFK IMAGIN\u2026", u"ID: 12345"}},
        {"TRC", "Tag=0x00080080", 100, {u"JFK IMAGIN\u2026", u"ID: 12345"}},
        {"BLC", "Tag=0x00080080", 100, {u"JFK IMAGIN\u2026", u"ID: 12345"}},
        {"BRC", "Tag=0x00080080", 100, {u"JFK IMAGIN\u2026", u"ID: 12345"}},
        {"TRC", "Tag=0x00080080", 134, {u"JFK IMAGING CENTER"}},
        {"TRC", "Tag=0x00080080", 133, {u"JFK IMAGING CENT\u2026"}},
        // Below the other corner's width the notes there are cut to the same width.
        {"TRC", "Tag=0x00080080", 55, {u"DOE\u2026", u"ID: 1\u2026", u"JFK\u2026"}},
        {"TRC", "Tag=0x00080080", 40, {u"D\u2026", u"ID: 1\u2026", u"J\u2026"}},
        {"TRC", "Tag=0x00080080", 39, {}},
        {"TRC", site, 100, {u"Site: JFK\u2026"}},
        {"TRC", site, 88, {u"Site: JF\u2026", u"ID: 12345"}},
        {"TRC", site, 70, {u"Site: J\u2026", u"ID: 1\u2026"}},
        {"TRC", site, 69, {}},
        {"TRC", "Tag=0x00081030", 88, {u"e\u0301e\u0301e\u0301e\u0301\u2026"}},
        {"TRC", "Tag=0x00081030", 87, {u"e\u0301e\u0301e\u0301\u2026", u"ID: 123\u2026"}},
        {"TRC",
         "Tag=0x0008103E",
         100,
         {u"\u0642\u0628\u0627\u0646\u064A \u0644\u0646\u0632\u0627\u0631"}},
        {"TRC", "Tag=0x0008103E", 94, {u"\u2026\u0642\u0628\u0627\u0646\u064A"}},
        {"TRC", "Tag=0x0008103E", 60, {u"\u2026\u0642\u0628\u0627\u0646\u064A", u"ID: 1\u2026"}},
        {"TRC", "Tag=0x0008103E", 59, {}},
        {"TRC",
         "Tag=0x00181030",
         74,
         {u"\u5C71\u7530\u592A\u90CE\u5C71\u7530\u2026", u"ID: 12\u2026"}},
        // A line of two entries keeps the first one's descriptor alone.
        {"TRC",
         "Tag=0x00100010\nDescriptor=\"Name: \"\n[Joined]\nTag=0x00080080\n"
         "Descriptor=\" / \"\nSamePosition=1",
         104,
         {u"Name: DOE J\u2026"}},
    };
    data.Set(0x00080005, "CS", "ISO_IR 192")
        .Set(0x00080080, "LO", "JFK IMAGING CENTER")
        .Set(0x00081030, "LO", accents)
        .Set(0x0008103E, "LO",
             "\xD9\x82\xD8\xA8\xD8\xA7\xD9\x86\xD9\x8A \xD9\x84\xD9\x86"
             "\xD8\xB2\xD8\xA7\xD8\xB1")
        .Set(0x00181030, "LO",
             "\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E\xE5\xB1\xB1"
             "\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E");
    const std::map<std::string, std::string> partner = {
        {"TLC", "TRC"}, {"TRC", "TLC"}, {"BLC", "BRC"}, {"BRC", "BLC"}};
    for (const bool cut : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (cut ? "" : "without the key: ") << c.corner << " "
                                            << c.entry << " in " << c.width);
            const std::string location = std::string("\nLocation=\"") + c.corner + "\"\n";
            std::string entry = c.entry;
            entry.insert(entry.find("\n[Joined]") == std::string::npos ? entry.size()
                                                                       : entry.find("\n[Joined]"),
                         location.substr(0, location.size() - 1));
            ASSERT_TRUE(Initialize(
                Ini(std::string("[General]\nFontName=\"VUVEZA Test Box\"\nMinFontHeight=10\n"
                                "MaxFontHeight=10\nSpaceBetweenColumns=0\nSpaceBetweenRows=0\n") +
                    (cut ? "CutLongNotes=1\n" : "") +
                    "[Name]\nTag=0x00100010\nLocation=\"TLC\"\n[ID]\nTag=0x00100020\n"
                    "Descriptor=\"ID: \"\nLocation=\"" +
                    partner.at(c.corner) + "\"\n[Long]\n" + entry + location),
                c.width, 480));
            RecordingDisplayList list;
            ASSERT_TRUE(info->Attach(list.Holder()));
            const bool needsCut =
                c.shown.empty() || std::any_of(c.shown.begin(), c.shown.end(), [](const auto& t) {
                    return t.find(u'\u2026') != std::u16string::npos;
                });
            if (!cut && needsCut) {
                EXPECT_EQ(info->IsVisible(), FALSE);
                info->Detach();
                continue;
            }
            EXPECT_EQ(info->IsVisible(), c.shown.empty() ? FALSE : TRUE);
            const Texts shown = ShownTexts(list);
            for (const std::u16string& text : c.shown)
                EXPECT_TRUE(Contains(shown, text)) << shown.size() << " notes shown";
            // The read-back gives the whole texts, whatever is drawn.
            for (const char* corner : {"TLC", "TRC", "BLC", "BRC"})
                for (const std::u16string& text : Corner(corner))
                    EXPECT_EQ(text.find(u'\u2026'), std::u16string::npos);
            info->Detach();
        }
    }
}

// With a real face, on both targets: each long note is drawn as the start of its text and an
// ellipsis, and the drawn notes of the row fit the rectangle.
TEST_F(Configuration, CutNotesOfRealFacesFitTheirRow) {
    const struct {
        const char* stored; // UTF-8
        std::u16string whole;
    } cases[] = {
        {"JFK IMAGING CENTER OF THE NORTHERN DISTRICT",
         u"JFK IMAGING CENTER OF THE NORTHERN DISTRICT"},
        {"\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E \xE5\xB1\xB1\xE7\x94\xB0"
         "\xE5\xA4\xAA\xE9\x83\x8E \xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA\xE9\x83\x8E",
         u"\u5C71\u7530\u592A\u90CE \u5C71\u7530\u592A\u90CE \u5C71\u7530\u592A\u90CE"},
        {"Rene\xCC\x81"
         "e Rene\xCC\x81"
         "e Rene\xCC\x81"
         "e Rene\xCC\x81"
         "e",
         u"Rene\u0301e Rene\u0301e Rene\u0301e Rene\u0301e"},
    };
    data.Set(0x00080005, "CS", "ISO_IR 192");
    for (const auto& c : cases) {
        data.Set(0x00080080, "LO", c.stored);
        ASSERT_TRUE(Initialize(Ini("[General]\nFontName=\"Arial\"\nMinFontHeight=12\n"
                                   "MaxFontHeight=12\nSpaceBetweenColumns=0\nCutLongNotes=1\n"
                                   "[Name]\nTag=0x00100010\nLocation=\"TLC\"\n"
                                   "[Site]\nTag=0x00080080\nDescriptor=\"Site: \"\n"
                                   "Location=\"TRC\"\n"),
                               160, 480));
        RecordingDisplayList list;
        ASSERT_TRUE(info->Attach(list.Holder()));
        EXPECT_EQ(info->IsVisible(), TRUE);
        const Texts shown = ShownTexts(list);
        const auto cut = std::find_if(shown.begin(), shown.end(), [](const std::u16string& text) {
            return text.rfind(u"Site: ", 0) == 0;
        });
        ASSERT_NE(cut, shown.end());
        ASSERT_EQ(cut->back(), u'\u2026');
        const std::u16string kept = cut->substr(6, cut->size() - 7);
        EXPECT_FALSE(kept.empty());
        EXPECT_EQ(c.whole.rfind(kept, 0), 0u);
        EXPECT_NE(c.whole[kept.size()], u'\u0301') << "an accent is never cut from its letter";
        EXPECT_LE(TextEntity(list, u"DOE JOHN")->GetWidth() + TextEntity(list, *cut)->GetWidth(),
                  160 + 2);
        EXPECT_EQ(Corner("TRC"), Texts{u"Site: " + c.whole});
        info->Detach();
    }
}

// A cut note shows its whole text again when the rectangle leaves it room, and is cut again when
// it does not; the viewer's notes may be cut too, after their names.
TEST_F(Configuration, CutNotesShowTheirWholeTextWhenThereIsRoomAgain) {
    VUVEZA_REQUIRE_TEST_FACE();
    data.Set(0x00080080, "LO", "JFK IMAGING CENTER");
    ASSERT_TRUE(Initialize(Ini("[General]\nFontName=\"VUVEZA Test Box\"\nMinFontHeight=10\n"
                               "MaxFontHeight=10\nSpaceBetweenColumns=0\nSpaceBetweenRows=0\n"
                               "CutLongNotes=1\n[Name]\nTag=0x00100010\nLocation=\"TLC\"\n"
                               "[Site]\nTag=0x00080080\nLocation=\"TRC\"\n"),
                           100, 480));
    RecordingDisplayList list;
    ASSERT_TRUE(info->Attach(list.Holder()));
    EXPECT_TRUE(Contains(ShownTexts(list), u"JFK IMAGING\u2026"));
    ASSERT_TRUE(info->SetRect(0, 0, 200, 480));
    EXPECT_TRUE(Contains(ShownTexts(list), u"JFK IMAGING CENTER"));
    ASSERT_TRUE(info->SetRect(0, 0, 90, 480));
    EXPECT_TRUE(Contains(ShownTexts(list), u"JFK IMAGI\u2026"));
    // "PS: " (20 pixels) and the long presentation state beside "ID: 12345" in 90 pixels.
    ASSERT_TRUE(Initialize(Ini("[General]\nFontName=\"VUVEZA Test Box\"\nMinFontHeight=10\n"
                               "MaxFontHeight=10\nSpaceBetweenColumns=0\nSpaceBetweenRows=0\n"
                               "CutLongNotes=1\n[Name]\nTag=0x00100010\nLocation=\"TLC\"\n"
                               "[ID]\nTag=0x00100020\nDescriptor=\"ID: \"\nLocation=\"BRC\"\n"),
                           90, 480));
    ASSERT_TRUE(info->Attach(list.Holder()));
    EXPECT_EQ(Text(info->SetPS(AsWide(u"LUNG WINDOW 2"))), u"LUNG WINDOW 2");
    info->Refresh();
    EXPECT_EQ(info->IsVisible(), TRUE);
    EXPECT_TRUE(Contains(ShownTexts(list), u"PS: LUNG\u2026"));
    EXPECT_EQ(Text(info->GetPS()), u"LUNG WINDOW 2");
    info->Detach();
}

} // namespace
} // namespace vuveza::test
