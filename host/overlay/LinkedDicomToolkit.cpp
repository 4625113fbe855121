// DCMTK linked into the program (DicomToolkit.h): the tests, the benchmarks and the Windows tool.
#include "DataDictionary.h"
#include "DicomToolkit.h"

namespace vuveza::overlay {

void PrepareDicomToolkit(DictionaryEntries entries) {
    SetUpDicomToolkit(SteerDataDictionary());
    if (entries == DictionaryEntries::Now) {
        MakeDataDictionary();
        UnsteerDataDictionary();
    }
}

} // namespace vuveza::overlay
