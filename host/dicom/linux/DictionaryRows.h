// DCMTK's data dictionary as the build machine's DCMTK reads it from its text files
// (DCM_DICT_DEFAULT_PATH: dicom.dic and private.dic), one row an entry, compiled into the tool
// by write_dictionary_rows so that a run adds the entries instead of parsing 8,000 lines.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdicent.h>
#include <dcmtk/dcmdata/dcvr.h>

#include <cstddef>

namespace vuveza::host {

struct DictionaryRow {
    Uint16 group, element, upperGroup, upperElement; // equal to the lower ones unless repeating
    DcmEVR vr;
    const char* name;
    int vmMin, vmMax;
    const char* version;
    const char* privateCreator; // null for a standard attribute
    DcmDictRangeRestriction groupRestriction, elementRestriction;
};

// The entries of the normal dictionary, then those of the repeating one in DCMTK's order.
extern const DictionaryRow kDictionaryRows[];
extern const std::size_t kDictionaryRowCount;

} // namespace vuveza::host
