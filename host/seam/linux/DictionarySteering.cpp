/*
 * Points DCMTK's dictionary path at /dev/null unless the environment already names one, and later
 * removes only a value set here.
 */
#include "DictionarySteering.h"

#include <cstdlib>

namespace vuveza::host {

namespace {

// DCMTK's DCM_DICT_ENVIRONMENT_VARIABLE.
constexpr const char* kDictionaryPath = "DCMDICTPATH";

} // namespace

bool SteerDataDictionary() {
    static const bool steered = [] {
        // Even an empty value counts as set and stays.
        if (std::getenv(kDictionaryPath) != nullptr)
            return false;
        setenv(kDictionaryPath, "/dev/null", 1);
        return true;
    }();
    return steered;
}

void UnsteerDataDictionary() {
    // The first call's remembered answer decides, not the variable's present value.
    if (SteerDataDictionary())
        unsetenv(kDictionaryPath);
}

} // namespace vuveza::host
