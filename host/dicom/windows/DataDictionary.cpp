#include "DataDictionary.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

namespace vuveza::host {

// DCMTK for Windows is built with its dictionary compiled in (scripts/build-win32-deps.sh): it
// reads no file, and there is no table to add.
void PlanDataDictionary(bool) {}

void MakeDataDictionary() {
    dcmDataDict.rdlock();
    dcmDataDict.rdunlock();
}

} // namespace vuveza::host
