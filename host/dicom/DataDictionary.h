// DCMTK's data dictionary, which every file read needs: made once, before the first file.
//
// Debian's DCMTK parses 8,000 lines of text files at the dictionary's first use, the largest
// one-time cost of a run. The Linux build has DCMTK's own parse of those files compiled in
// (DictionaryRows.h): while the process still has one thread, DCMTK is pointed at an empty
// dictionary file (host/seam/DictionarySteering.h, before DCMTK is loaded), and the dictionary is
// then made from the table, on any thread. DCMTK for Windows has its dictionary compiled in.
#pragma once

namespace vuveza::host {

// Whether MakeDataDictionary adds the table's rows (what SteerDataDictionary returned in the
// process that steered); before the first MakeDataDictionary.
void PlanDataDictionary(bool fromTable);

// Makes DCMTK's global dictionary as planned; once a process, from any thread, before the first
// file is read. Later calls cost nothing.
void MakeDataDictionary();

} // namespace vuveza::host
