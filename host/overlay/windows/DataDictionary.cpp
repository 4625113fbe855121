#include "DataDictionary.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

namespace vuveza::overlay {

// DCMTK for Windows is built with its dictionary compiled in (scripts/build-win32-deps.sh).
void LoadDataDictionary() {
    dcmDataDict.rdlock();
    dcmDataDict.rdunlock();
}

void CompleteDataDictionary() {}

} // namespace vuveza::overlay
