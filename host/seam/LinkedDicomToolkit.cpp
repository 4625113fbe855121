// DCMTK linked into the program (DicomToolkit.h): the tests, the benchmarks and the Windows tool.
#include "DataDictionary.h"
#include "DicomToolkit.h"

namespace vuveza::overlay {

void PrepareDicomToolkit(DicomToolkitReady ready) {
    SetUpDicomToolkit(SteerDataDictionary());
    if (ready == DicomToolkitReady::Now) {
        LoadDicomToolkit();
        UnsteerDataDictionary();
    }
}

void LoadDicomToolkit() {
    MakeDataDictionary();
}

} // namespace vuveza::overlay
