// DCMTK's data dictionary, which every file read needs: made once, before the first file.
//
// Debian's DCMTK parses 8,000 lines of text files at the dictionary's first use, the largest
// one-time cost of a run. The Linux build has DCMTK's own parse of those files compiled in
// (DictionaryRows.h): while the process still has one thread, DCMTK is pointed at an empty
// dictionary file, and the dictionary is then made from the table, on any thread. DCMTK for
// Windows has its dictionary compiled in.
#pragma once

namespace vuveza::overlay {

// Only while the process has one thread (it sets the environment). When the user names no
// dictionary in DCMDICTPATH, points it at an empty file and returns true: the dictionary is then
// to be made from the table. A user who names dictionaries gets them read as every DCMTK tool
// reads them. The first call decides; later ones return the same.
bool SteerDataDictionary();

// Only while the process has one thread, and after MakeDataDictionary: DCMDICTPATH as the user
// left it. Until then it names the empty file, for a process that starts no program.
void UnsteerDataDictionary();

// Whether MakeDataDictionary adds the table's rows (what SteerDataDictionary returned in the
// process that steered); before the first MakeDataDictionary.
void PlanDataDictionary(bool fromTable);

// Makes DCMTK's global dictionary as planned; once a process, from any thread, before the first
// file is read. Later calls cost nothing.
void MakeDataDictionary();

} // namespace vuveza::overlay
