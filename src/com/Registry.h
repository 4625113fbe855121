// Self-registration: the registry entries through which COM finds the Info object's class
// (CLSID, in-process server path, threading model, two ProgIDs), written and removed from one
// table. Called by registration tools through DllRegisterServer / DllUnregisterServer.
#pragma once

#include "platform/win32.h"

namespace vuveza::com {

// Writes every entry of the class under HKEY_CLASSES_ROOT, the server path taken from the
// module. S_OK, or SELFREG_E_CLASS when the path, the CLSID text or a ProgID is missing, or any
// key or value cannot be written; in the last case the class's keys are removed again, so a failed
// registration leaves no half-registered class behind.
HRESULT RegisterServer(HMODULE module, REFCLSID clsid, const char* friendlyName,
                       const char* versionIndependentProgId, const char* progId);

// Deletes the class key, the version-independent ProgID and the ProgID, each with all its
// subkeys. Keys that are not there count as removed; S_OK unless a deletion failed for another
// reason (then SELFREG_E_CLASS, after trying all three).
HRESULT UnregisterServer(REFCLSID clsid, const char* versionIndependentProgId, const char* progId);

// Creates or opens "key\subkey" (or key alone) under HKEY_CLASSES_ROOT and, when a value is
// given, writes it as REG_SZ under valueName (none: the default value). False when the key
// cannot be created or opened, the path does not fit in 1,024 characters, or the value
// cannot be written.
BOOL SetKeyAndValue(const char* key, const char* subkey, const char* value, const char* valueName);

// Deletes name below parent with all its subkeys, emptying it from the front. The platform's
// error code: ERROR_FILE_NOT_FOUND when the key is not there, ERROR_INVALID_PARAMETER for no
// name (which would otherwise empty parent itself).
LONG DeleteKeyTree(HKEY parent, const char* name);

// The CLSID in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". False (and an empty
// buffer when it has room for the NUL) when size is below 39.
BOOL ClsidToText(REFCLSID clsid, char* buffer, int size);

} // namespace vuveza::com
