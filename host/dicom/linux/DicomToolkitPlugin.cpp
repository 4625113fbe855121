// The plugin with DCMTK and everything of the tool that uses it (DicomToolkit.h).
#include "DataDictionary.h"
#include "DicomToolkit.h"

extern "C" __attribute__((visibility("default"))) const vuveza::overlay::DicomToolkitFunctions*
vuveza_overlay_dicom_toolkit() {
    using namespace vuveza::overlay;
    static const DicomToolkitFunctions functions{
        [](bool dictionaryFromTable) {
            SetUpDicomToolkit(dictionaryFromTable);
            MakeDataDictionary();
        },
        &ReadDicom,
        &RenderImage,
        &MissingImageReason,
        &WindowComesFromPixels,
        &ChooseWindow,
        &LintConfiguration,
    };
    return &functions;
}
