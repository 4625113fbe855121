// vuveza-gdi-samples FOLDER: draws with the Linux GDI stand-in what a person looks at when text
// rendering changes, and writes it into FOLDER as PNGs: real faces in several scripts, shadowed
// display notes on a grey ramp, and one note rendered into a buffer as a host receives it. The
// tests hold the pixels to account; these pictures are for the eye.
#include "host/image/ViewImage.h"
#include "host/output/PngWriter.h"
#include "render/TgbDisplayNote.h"
#include "render/TgbNoteFactory.h"
#include "vuveza/test/GdiCanvas.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vuveza::test::Canvas;
using vuveza::test::Font;
using vuveza::test::MakeFont;
using Note = std::unique_ptr<ORN_image::iNOTE, ORN_image::EntityDeleter>;

bool Save(const Canvas& canvas, const std::filesystem::path& path) {
    vuveza::host::ViewImage view;
    view.width = canvas.width();
    view.height = canvas.height();
    view.stride = canvas.stride();
    view.pixels = const_cast<std::uint8_t*>(canvas.bits());
    std::string reason;
    if (vuveza::host::WritePng(view, path.string(), {}, &reason))
        return true;
    std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    return false;
}

void DrawFaces(Canvas& canvas) {
    const struct {
        const char* face; // empty: the system's default, with fallback per script
        int weight;
        std::u16string text;
    } lines[] = {
        {"", FW_NORMAL,
         u"Yamada^Tarou=\u5C71\u7530^\u592A\u90CE  Hong^Gildong=\uD64D^\uAE38\uB3D9"},
        {"", FW_NORMAL,
         u"\u0642\u0628\u0627\u0646\u064A  \u05E9\u05E8\u05D5\u05DF  "
         u"\u0394\u03B9\u03BF\u03BD\u03C5\u03C3\u03B9\u03BF\u03C2  "
         u"\u0E2A\u0E21\u0E0A\u0E32\u0E22"},
        {"Arial", FW_NORMAL, u"Arial: Patient^Name  AV Wa 1.25"},
        {"Times New Roman", FW_NORMAL, u"Times New Roman: M\u00FCller^J\u00F6rg"},
        {"Courier New", FW_BOLD, u"Courier New bold: WC 40 WW 400"},
        {"", FW_NORMAL, u"Mixed: ID 42 \u05E9\u05E8\u05D5\u05DF / e\u0301 \u00E9"},
        {vuveza::test::kTestFace, FW_NORMAL, u"Test Box"},
    };
    int top = 4;
    for (const auto& line : lines) {
        Font font = MakeFont(-20, line.face, line.weight);
        canvas.Draw(font.get(), line.text, RECT{6, top, canvas.width() - 6, top + 28}, 0,
                    RGB(255, 255, 255), TRANSPARENT);
        top += 28;
    }
}

Note MakeNote(HFONT font, const std::u16string& text, int x, int y) {
    return Note(ORN_image::TgbNoteFactory().Create(font, AsWide(text.c_str()), x, y));
}

const std::u16string kNoteLines[] = {u"M\u00FCller^J\u00F6rg  *17.10.1964",
                                     u"\u5C71\u7530^\u592A\u90CE  \u05E9\u05E8\u05D5\u05DF",
                                     u"Zoom: 1.25  WC: 40  WW: 400"};

// Each line twice, as the overlay draws it: a black shadow a pixel right and down, then the text.
void DrawShadowedNotes(HFONT font, Canvas& canvas) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            canvas.Set(x, y, RGB(x * 255 / canvas.width(), x * 255 / canvas.width(), 90));
    const RECT all{0, 0, canvas.width(), canvas.height()};
    int centreY = 20;
    for (const std::u16string& line : kNoteLines) {
        Note shadow = MakeNote(font, line, canvas.width() / 2 + 1, centreY + 1);
        Note text = MakeNote(font, line, canvas.width() / 2, centreY);
        shadow->SetColor(RGB(0, 0, 0));
        shadow->SetTransparent(true);
        text->SetColor(RGB(255, 255, 160));
        text->SetTransparent(true);
        shadow->DrawClipped(canvas.dc(), all, 0);
        text->DrawClipped(canvas.dc(), all, 0);
        centreY += 34;
    }
}

// The buffer a host receives is bottom-up; the canvas is top-down.
bool SaveBufferRendering(HFONT font, const std::filesystem::path& path) {
    Note note = MakeNote(font, kNoteLines[0], 0, 0);
    note->SetBackgroundColor(RGB(0, 0, 128));
    const int width = note->GetWidth();
    const int height = note->GetHeight();
    const std::size_t stride = ORN_image::TgbDisplayNote::StrideOf(width);
    std::vector<std::uint8_t> buffer(stride * height);
    if (!note->RenderToBuffer(buffer.data(), 0))
        return false;
    Canvas copy(width, height, RGB(0, 0, 0));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = buffer.data() + (height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            copy.Set(x, y, RGB(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return Save(copy, path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vuveza-gdi-samples FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Canvas faces(640, 7 * 28 + 8, RGB(40, 40, 40));
    DrawFaces(faces);
    Font bold = MakeFont(-18, "Arial", FW_BOLD);
    Canvas notes(360, 110, RGB(0, 0, 0));
    DrawShadowedNotes(bold.get(), notes);
    bool written = Save(faces, folder / "real_fonts.png");
    written = Save(notes, folder / "notes_on_image.png") && written;
    written = SaveBufferRendering(bold.get(), folder / "note_rendered_to_buffer.png") && written;
    return written ? 0 : 1;
}
