// Display notes as a host shows them, written as PNGs to look at: a text with its shadow drawn
// on an image, and the same note rendered into a buffer (bottom-up blue-green-red rows).
#include "GdiTest.h"

#include "render/TgbDisplayNote.h"
#include "render/TgbNoteFactory.h"

#include <memory>
#include <vector>

namespace vuveza::test {
namespace {

using Note = std::unique_ptr<ORN_image::iNOTE>;

Note MakeNote(HFONT font, const std::u16string& text, int x, int y) {
    return Note(ORN_image::TgbNoteFactory().Create(font, AsWide(text.c_str()), x, y));
}

TEST(NotePictures, ShadowedNotesOnAnImageAndABufferRendering) {
    Font font = MakeFont(-18, "Arial", FW_BOLD);
    const std::u16string lines[] = {u"M\u00FCller^J\u00F6rg  *17.10.1964",
                                    u"\u5C71\u7530^\u592A\u90CE  \u05E9\u05E8\u05D5\u05DF",
                                    u"Zoom: 1.25  WC: 40  WW: 400"};
    Canvas image(360, 110, RGB(0, 0, 0));
    for (int y = 0; y < image.height(); ++y) // a grey ramp for the notes to sit on
        for (int x = 0; x < image.width(); ++x)
            image.Set(x, y, RGB(x * 255 / 360, x * 255 / 360, 90));
    int centreY = 20;
    for (const std::u16string& line : lines) {
        Note shadow = MakeNote(font.get(), line, 181, centreY + 1);
        Note text = MakeNote(font.get(), line, 180, centreY);
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(text, nullptr);
        shadow->SetColor(RGB(0, 0, 0));
        shadow->SetTransparent(true);
        text->SetColor(RGB(255, 255, 160));
        text->SetTransparent(true);
        const RECT all{0, 0, image.width(), image.height()};
        ASSERT_TRUE(shadow->DrawClipped(image.dc(), all, 0));
        ASSERT_TRUE(text->DrawClipped(image.dc(), all, 0));
        centreY += 34;
    }
    WritePng(image, "notes_on_image");

    Note note = MakeNote(font.get(), lines[0], 0, 0);
    ASSERT_NE(note, nullptr);
    note->SetBackgroundColor(RGB(0, 0, 128));
    const int width = note->GetWidth();
    const int height = note->GetHeight();
    const std::size_t stride = ORN_image::TgbDisplayNote::StrideOf(width);
    std::vector<std::uint8_t> buffer(stride * height);
    ASSERT_TRUE(note->RenderToBuffer(buffer.data(), 0));
    Canvas copy(width, height, RGB(0, 0, 0));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = buffer.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            copy.Set(x, y, RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    EXPECT_EQ(copy.At(0, 0), RGB(0, 0, 128)); // the opaque background, top left
    WritePng(copy, "note_rendered_to_buffer");
}

} // namespace
} // namespace vuveza::test
