// version_resource FILE: what FILE's version resource says, as Explorer's Details tab reads it:
// the fixed file and product versions, then the U.S. English strings, one "name value" a line.
// Exit status 1 when the file has no version resource, 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

void PrintFixed(const char* name, DWORD high, DWORD low) {
    std::printf("%s %lu.%lu.%lu.%lu\n", name, static_cast<unsigned long>(HIWORD(high)),
                static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                static_cast<unsigned long>(LOWORD(low)));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_resource FILE\n");
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        std::fprintf(stderr, "version_resource: %s has no version resource\n", argv[1]);
        return 1;
    }
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, block.data())) {
        std::fprintf(stderr, "version_resource: %s: its version resource cannot be read\n",
                     argv[1]);
        return 1;
    }
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        PrintFixed("file", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
        PrintFixed("product", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    }
    const char* const names[] = {"FileVersion",     "ProductVersion", "ProductName",
                                 "FileDescription", "CompanyName",    "OriginalFilename"};
    for (const char* name : names) {
        char path[64];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
        if (VerQueryValueA(block.data(), path, &value, &length) && length > 0)
            std::printf("%s %s\n", name, static_cast<const char*>(value));
    }
    return 0;
}
