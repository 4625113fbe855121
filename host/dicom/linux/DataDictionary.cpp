/*
 * Fills DCMTK's global data dictionary from the compiled-in rows when the plan asks for that. The
 * plan is only a flag, so it must be set before the first MakeDataDictionary; that call does the
 * work once a process, and later ones leave the dictionary as it is.
 */
#include "DataDictionary.h"

#include "DictionaryRows.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdict.h>

#include <mutex>

namespace vuveza::host {

namespace {

// Set before the first file is read.
bool rowsFromTable = false;

} // namespace

void PlanDataDictionary(bool fromTable) {
    rowsFromTable = fromTable;
}

void MakeDataDictionary() {
    static std::once_flag made;
    std::call_once(made, [] {
        // The write lock is held until the last row is in.
        DcmDataDictionary& dictionary = dcmDataDict.wrlock();
        if (rowsFromTable) {
            for (std::size_t i = 0; i < kDictionaryRowCount; ++i) {
                const DictionaryRow& row = kDictionaryRows[i];
                // The strings stay in the table, which outlives the dictionary.
                auto* entry = new DcmDictEntry(row.group, row.element, row.upperGroup,
                                               row.upperElement, DcmVR(row.vr), row.name, row.vmMin,
                                               row.vmMax, row.version, OFFalse, row.privateCreator);
                entry->setGroupRangeRestriction(row.groupRestriction);
                entry->setElementRangeRestriction(row.elementRestriction);
                // The dictionary owns the entry from here on.
                dictionary.addEntry(entry);
            }
        }
        dcmDataDict.wrunlock();
    });
}

} // namespace vuveza::host
