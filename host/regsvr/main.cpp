// vuveza-regsvr: registers or unregisters a component library in the Linux registry, with
// regsvr32's habits: /u unregisters, /s keeps quiet on success, and the exit code says what
// went wrong (0 done, 1 bad command line, 3 library not loadable, 4 export missing, 5 the
// export failed). A failure is one line on standard error, /s or not: the exit code alone
// would leave a script's user guessing.
#include "platform/component_library.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Exit { kDone = 0, kUsage = 1, kNotLoadable = 3, kNoExport = 4, kExportFailed = 5 };

constexpr const char* kUsageText =
    "usage: vuveza-regsvr [/u] [/s] LIBRARY\n"
    "  registers the component library LIBRARY (its DllRegisterServer) in the registry file\n"
    "  $VUVEZA_REGISTRY, or else $XDG_DATA_HOME/vuveza/registry (~/.local/share/...).\n"
    "  /u  unregister instead (DllUnregisterServer)\n"
    "  /s  silent: print nothing on success\n"
    "  --version  the version\n"
    "  Options may also start with '-'. Exit code: 0 done, 1 bad command line, 3 library\n"
    "  not loadable, 4 export missing, 5 the export failed.\n";

bool IsOption(const char* argument, char letter) {
    return (argument[0] == '/' || argument[0] == '-') &&
           (argument[1] == letter || argument[1] == letter - 'a' + 'A') && argument[2] == '\0';
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (IsOption(argument, 'u')) {
            unregister = true;
        } else if (IsOption(argument, 's')) {
            silent = true;
        } else if (IsOption(argument, '?') || IsOption(argument, 'h') ||
                   std::strcmp(argument, "--help") == 0) {
            std::fputs(kUsageText, stdout);
            return kDone;
        } else if (std::strcmp(argument, "--version") == 0) {
            std::printf("vuveza-regsvr %s\n", VUVEZA_VERSION);
            return kDone;
        } else if (library == nullptr && argument[0] != '\0' &&
                   !(argument[0] == '-' && argument[1] != '\0')) {
            library = argument;
        } else {
            std::fprintf(stderr, "vuveza-regsvr: unexpected argument \"%s\" (see --help)\n",
                         argument);
            return kUsage;
        }
    }
    if (library == nullptr) {
        std::fprintf(stderr, "vuveza-regsvr: no library named (see --help)\n");
        return kUsage;
    }

    // A bare name would send the loader searching the library path; the file named is meant.
    std::string path = library;
    if (path.find('/') == std::string::npos)
        path = "./" + path;
    std::string reason;
    auto failure = vuveza::platform::ComponentLibrary::Failure::NotLoadable;
    const auto component = vuveza::platform::ComponentLibrary::Open(path, &reason, &failure);
    if (component == nullptr) {
        std::fprintf(stderr, "vuveza-regsvr: %s\n", reason.c_str()); // names the file
        return failure == vuveza::platform::ComponentLibrary::Failure::NotAComponent ? kNoExport
                                                                                     : kNotLoadable;
    }
    const char* exportName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<HRESULT (*)()>(component->Export(exportName));
    if (entry == nullptr) {
        std::fprintf(stderr, "vuveza-regsvr: %s has no %s export\n", library, exportName);
        return kNoExport;
    }
    const HRESULT result = entry();
    if (FAILED(result)) {
        const std::string registryError = vuveza::platform::LastRegistryError();
        std::fprintf(stderr, "vuveza-regsvr: %s in %s failed (0x%08X)%s%s\n", exportName, library,
                     static_cast<unsigned>(result), registryError.empty() ? "" : ": ",
                     registryError.c_str());
        return kExportFailed;
    }
    if (!silent)
        std::printf("vuveza-regsvr: %s in %s succeeded (registry %s)\n", exportName, library,
                    vuveza::platform::RegistryFilePath().c_str());
    return kDone;
}
