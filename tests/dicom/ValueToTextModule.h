// A module of its own (shared library / DLL) that runs ValueToText on values made by another
// module, as the component does with a host's values: each side has its own type records.
#pragma once

#include "vuveza/HostDataSet.h"

#if defined(_WIN32)
#define VUVEZA_TEST_MODULE_API extern "C" __declspec(dllexport)
#else
#define VUVEZA_TEST_MODULE_API extern "C" __attribute__((visibility("default")))
#endif

// The value's text into `out` (NUL-terminated, cut to `size`); returns the text's length.
VUVEZA_TEST_MODULE_API int ValueToTextInModule(const ORN_dicom::TanDicomValueSlot* slot, char* out,
                                               int size);
// The module's own type record of TanCharArray, to show it is not the caller's.
VUVEZA_TEST_MODULE_API const void* CharArrayTypeInModule();
