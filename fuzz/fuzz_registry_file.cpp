// The Linux registry file reader: the input is the file, read through the Reg* functions as a
// host and the activation code read it (enumerate keys, query values, ProgID to CLSID). For a
// quarter of the inputs a key is also written and deleted again: a sound file must take the
// change, and a damaged one must be refused and left exactly as it was.
#include "platform/win32.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kMostKeys = 24;

const std::string& RegistryPath() {
    static const std::string path = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string folder = std::string(base) + "/vuveza-fuzz-registry-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            std::abort();
        std::string file = folder + "/registry";
        setenv("VUVEZA_REGISTRY", file.c_str(), 1);
        return file;
    }();
    return path;
}

std::string Contents(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "registry: %s\n", what);
        std::abort();
    }
}

void QueryValue(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return;
    std::string data(size, '\0');
    DWORD got = size;
    const LSTATUS status =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &got);
    Check(status == ERROR_SUCCESS ? got <= size : true, "a value grew between two reads");
    if (size > 1) {
        DWORD shorter = size - 1;
        Check(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                               &shorter) == ERROR_MORE_DATA,
              "a short buffer was not refused");
    }
}

// Every key down to a few levels, at most kMostKeys of them; true when the file was readable.
bool Walk(HKEY key, int depth, int& visited) {
    QueryValue(key, depth % 2 == 0 ? nullptr : "ThreadingModel");
    for (DWORD index = 0; visited < kMostKeys; ++index) {
        char name[256];
        DWORD length = sizeof name;
        const LSTATUS status =
            RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return true;
        if (status != ERROR_SUCCESS)
            return false;
        Check(length < sizeof name && name[length] == '\0', "a key name is not terminated");
        ++visited;
        if (depth == 0 && visited <= 4) {
            std::u16string progId(name, name + length);
            CLSID clsid;
            (void)CLSIDFromProgID(AsWide(progId.c_str()), &clsid);
        }
        HKEY subkey = nullptr;
        if (depth < 4 && RegOpenKeyExA(key, name, 0, KEY_READ, &subkey) == ERROR_SUCCESS) {
            Walk(subkey, depth + 1, visited);
            RegCloseKey(subkey);
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = RegistryPath();
    const std::string written(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream << written;
        if (!stream)
            return 0;
    }
    int visited = 0;
    const bool readable = Walk(HKEY_CLASSES_ROOT, 0, visited);
    if (size % 4 != 0)
        return 0;
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LSTATUS created = RegCreateKeyExA(HKEY_CLASSES_ROOT, "VUVEZA.Fuzz\\Key", 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (!readable) {
        Check(created != ERROR_SUCCESS, "a damaged registry took a new key");
        Check(Contents(path) == written, "a damaged registry file was overwritten");
        return 0;
    }
    if (created != ERROR_SUCCESS)
        return 0;
    const char value[] = "text \"quoted\"\n\\ \x01\x7f\xff";
    Check(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                         sizeof value) == ERROR_SUCCESS,
          "a value could not be written to a sound registry");
    char back[sizeof value + 8];
    DWORD length = sizeof back;
    Check(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(back), &length) ==
                  ERROR_SUCCESS &&
              length == sizeof value && std::string(back, length) == std::string(value, length),
          "a written value did not read back");
    RegCloseKey(key);
    if (disposition != REG_CREATED_NEW_KEY)
        return 0; // the file had that key already, perhaps with subkeys of its own
    Check(RegDeleteKeyA(HKEY_CLASSES_ROOT, "VUVEZA.Fuzz\\Key") == ERROR_SUCCESS,
          "the written key could not be deleted");
    return 0;
}
