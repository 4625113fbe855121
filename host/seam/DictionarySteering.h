// Where DCMTK looks for its data dictionary, steered before DCMTK is loaded, so that the
// dictionary can be made from the table compiled into DICOM reading instead of from Debian's
// text files (host/dicom/DataDictionary.h says why). No DCMTK here.
#pragma once

namespace vuveza::host {

// Only while the process has one thread (it sets the environment). When the user names no
// dictionary in DCMDICTPATH, points it at an empty file and returns true: the dictionary is then
// to be made from the table. A user who names dictionaries gets them read as every DCMTK tool
// reads them. The first call decides; later ones return the same.
bool SteerDataDictionary();

// Only while the process has one thread, and after MakeDataDictionary: DCMDICTPATH as the user
// left it. Until then it names the empty file, for a process that starts no program.
void UnsteerDataDictionary();

} // namespace vuveza::host
