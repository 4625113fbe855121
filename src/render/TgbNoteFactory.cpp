// The factory: the one way the component makes display notes, and where note creation can be
// made to fail in tests.
#include "render/TgbNoteFactory.h"

#include "render/TgbImageNote.h"

namespace ORN_image {

iNOTE* TgbNoteFactory::Create(HFONT font, const WCHAR* text, int centreX,
                              int centreY) const noexcept {
    return Make(font, text, centreX, centreY, NoteShape::Text);
}

iNOTE* TgbNoteFactory::CreateOutline(HFONT font, const WCHAR* text, int centreX,
                                     int centreY) const noexcept {
    return Make(font, text, centreX, centreY, NoteShape::Halo);
}

iNOTE* TgbNoteFactory::CreateBox(HFONT font, const WCHAR* text, int centreX,
                                 int centreY) const noexcept {
    return Make(font, text, centreX, centreY, NoteShape::Box);
}

iNOTE* TgbNoteFactory::Make(HFONT font, const WCHAR* text, int centreX, int centreY,
                            NoteShape shape) const noexcept {
    if (vuveza::fault::ShouldFail(vuveza::fault::Site::NoteCreate))
        return nullptr;
    try {
        return new TgbImageNote(font, text, centreX, centreY, shape);
    } catch (...) {
        return nullptr;
    }
}

} // namespace ORN_image
