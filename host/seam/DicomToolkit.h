// How the tool reaches DCMTK: everything of it that reads a file, renders a frame or explains
// the configuration by the data dictionary (DicomInput.h, ImageRender.h, Lint.h) is one part.
// The tests and the Windows tool link it in (LinkedDicomToolkit.cpp). On Linux the tool opens it
// as a plugin at the first file (linux/DicomToolkitLoader.cpp): DCMTK and the libraries it
// loads (libxml2, ICU, liblzma and the image libraries) then load in a lone worker beside the
// component's warm-up instead of before main, and never in a supervisor that reads no file.
#pragma once

#include "DicomInput.h"
#include "ImageRender.h"
#include "Lint.h"

namespace vuveza::overlay {

// What PrepareDicomToolkit does in the process that holds DCMTK: its logger silenced (the tool
// reports one line per file), its RLE decoder registered, and the dictionary planned
// (PlanDataDictionary).
void SetUpDicomToolkit(bool dictionaryFromTable);

// The part as the plugin gives it; the plugin's one export, "vuveza_overlay_dicom_toolkit",
// returns it. The plugin is built with the tool, so the two agree on these types.
struct DicomToolkitFunctions {
    // SetUpDicomToolkit, and the dictionary made.
    void (*setUp)(bool dictionaryFromTable);
    decltype(&ReadDicom) readDicom;
    decltype(&RenderImage) renderImage;
    decltype(&MissingImageReason) missingImageReason;
    decltype(&WindowComesFromPixels) windowComesFromPixels;
    decltype(&ChooseWindow) chooseWindow;
    decltype(&LintConfiguration) lintConfiguration;
};

} // namespace vuveza::overlay
