#include "host/seam/DicomReading.h"

#include "DicomReadingSource.h"
#include "DictionarySteering.h"

namespace vuveza::host {
namespace {

// Set before any other thread exists (PrepareDicomReading).
bool dictionaryFromTable = false;

struct Opened {
    const DicomReading* table = nullptr;
    std::string failure; // why there is none
};

// Opened at most once a process; a worker forked after its supervisor opened it has it too.
const Opened& Open() {
    static const Opened opened = [] {
        Opened made;
        made.table = AcquireDicomReading(&made.failure);
        if (made.table != nullptr)
            made.table->SetUpDcmtk(dictionaryFromTable);
        else
            made.failure = "DCMTK cannot be loaded (" + made.failure + ")";
        return made;
    }();
    return opened;
}

} // namespace

void PrepareDicomReading(DicomReadingReady ready) {
    dictionaryFromTable = SteerDataDictionary();
    if (ready == DicomReadingReady::Now) {
        LoadDicomReading();
        UnsteerDataDictionary();
    }
}

void LoadDicomReading() {
    Open();
}

const DicomReading* OpenDicomReading(std::string* failure) {
    const Opened& opened = Open();
    if (opened.table == nullptr)
        *failure = opened.failure;
    return opened.table;
}

} // namespace vuveza::host
