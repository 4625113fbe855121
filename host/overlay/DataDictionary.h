// DCMTK's data dictionary, which every file read needs: made once, before the first file.
#pragma once

namespace vuveza::overlay {

// Makes DCMTK's global data dictionary. Only while the process has one thread: on Linux it
// steers DCMTK's loading through the environment. The entries may be left for
// CompleteDataDictionary.
void LoadDataDictionary();

// Adds the entries LoadDataDictionary left out (on Linux the build's table), once; from any
// thread, and before the first file is read.
void CompleteDataDictionary();

} // namespace vuveza::overlay
