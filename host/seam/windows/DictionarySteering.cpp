// DCMTK for Windows is built with its dictionary compiled in (scripts/build-win32-deps.sh): it
// reads no file, so there is nothing to steer.
#include "DictionarySteering.h"

namespace vuveza::host {

bool SteerDataDictionary() {
    return false;
}

void UnsteerDataDictionary() {}

} // namespace vuveza::host
