// failing_registration.dll: a stand-in for VisualDicomInfo.dll whose DllRegisterServer fails
// as the component's does when a key cannot be written, for the installer's test.
#include <windows.h>

#include <olectl.h>

STDAPI DllRegisterServer() {
    return SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    return S_OK;
}
