#include "DataDictionary.h"

#include "DictionaryRows.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

#include <cstdlib>
#include <mutex>

namespace vuveza::overlay {

namespace {

// Set before any other thread exists: the dictionary was made empty for the table.
bool rowsLeft = false;

} // namespace

// Debian's DCMTK reads its dictionary from text files at the first use, 8,000 lines parsed with
// sscanf, the largest one-time cost of a run. The build compiled DCMTK's own parse of those files
// into DictionaryRows, so DCMTK is pointed at an empty dictionary file and the rows are added.
// A user who names dictionaries in DCMDICTPATH gets them read as every DCMTK tool reads them.
void LoadDataDictionary() {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        if (std::getenv(DCM_DICT_ENVIRONMENT_VARIABLE) != nullptr) {
            dcmDataDict.rdlock();
            dcmDataDict.rdunlock();
            return;
        }
        setenv(DCM_DICT_ENVIRONMENT_VARIABLE, "/dev/null", 1);
        dcmDataDict.wrlock();
        dcmDataDict.wrunlock();
        unsetenv(DCM_DICT_ENVIRONMENT_VARIABLE);
        rowsLeft = true;
    });
}

void CompleteDataDictionary() {
    static std::once_flag completed;
    std::call_once(completed, [] {
        if (!rowsLeft)
            return;
        DcmDataDictionary& dictionary = dcmDataDict.wrlock();
        for (std::size_t i = 0; i < kDictionaryRowCount; ++i) {
            const DictionaryRow& row = kDictionaryRows[i];
            // The strings stay in the table, which outlives the dictionary.
            auto* entry = new DcmDictEntry(row.group, row.element, row.upperGroup, row.upperElement,
                                           DcmVR(row.vr), row.name, row.vmMin, row.vmMax,
                                           row.version, OFFalse, row.privateCreator);
            entry->setGroupRangeRestriction(row.groupRestriction);
            entry->setElementRangeRestriction(row.elementRestriction);
            dictionary.addEntry(entry);
        }
        dcmDataDict.wrunlock();
    });
}

} // namespace vuveza::overlay
