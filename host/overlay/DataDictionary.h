// DCMTK's data dictionary, which every file read needs: loaded once, before the first file.
#pragma once

namespace vuveza::overlay {

// Loads DCMTK's global data dictionary. Only while the process has one thread: on Linux it
// steers DCMTK's loading through the environment.
void LoadDataDictionary();

} // namespace vuveza::overlay
