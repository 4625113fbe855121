// Makes the display notes the text notes hand to a host's display list.
#pragma once

#include "render/TgbDisplayNote.h"
#include "vuveza/DisplayEntity.h"

namespace ORN_image {

class TgbNoteFactory {
public:
    // A new note on the heap showing text (NUL-terminated UTF-16) in its own copy of font,
    // centred on (centreX, centreY): shown, opaque, white on black. Null when it cannot be
    // made (no font, no text, no memory); never throws. The caller owns the note.
    iNOTE* Create(HFONT font, const WCHAR* text, int centreX, int centreY) const noexcept;
    // The same with the text drawn at the eight one-pixel offsets around its place, a halo
    // around the text a Create note would show there.
    iNOTE* CreateOutline(HFONT font, const WCHAR* text, int centreX, int centreY) const noexcept;
    // The same as a box behind that text, one pixel larger on each side, filled with the
    // note's colour.
    iNOTE* CreateBox(HFONT font, const WCHAR* text, int centreX, int centreY) const noexcept;

private:
    iNOTE* Make(HFONT font, const WCHAR* text, int centreX, int centreY,
                NoteShape shape) const noexcept;
};

} // namespace ORN_image
