// The Windows side: the wide command line and wide file names, converted at the edge.
#include "HostSystem.h"

#include "platform/text.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>

namespace vuveza::host::host_system {
namespace {

std::wstring Wide(const std::string& text) {
    const std::u16string wide = platform::Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(const wchar_t* text) {
    return platform::Utf16ToUtf8(AsU16(text));
}

} // namespace

std::vector<std::string> Arguments(int, char**) {
    // argv holds the arguments in the ANSI code page, which loses every other character.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // Index 0 is the program's own name, so the arguments start at 1. A null result from the split
    // leaves the list empty.
    for (int i = 1; wide != nullptr && i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    // The pointers and their strings share one block, so a single free releases them, once every
    // string has been copied.
    LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams() {
    // In text mode the runtime would turn each \n into \r\n on output, and end input at a Ctrl-Z
    // byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
}

std::string ExecutableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A path that doesn't fit is cut and the full buffer size returned, so only a smaller
        // length proves it whole. Otherwise the buffer doubles: 260, 520, 1040.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : Narrow(path.substr(0, slash).c_str());
}

unsigned AllowedProcessors() {
    DWORD_PTR process = 0, system = 0;
    unsigned count = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1)
            ++count;
    // A job object's hard cap gives the job a share of every processor's time, in 1/10000.
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate,
                                  nullptr) &&
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) != 0 &&
        (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) != 0) {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        // Rounds up: a rate of 2500 on 6 processors is 1.5 processors' worth, and (15000 + 9999) /
        // 10000 gives 2.
        const unsigned capped = (rate.CpuRate * info.dwNumberOfProcessors + 9999) / 10000;
        // A zero count means the mask gave nothing, so the cap stands alone.
        count = std::min(count ? count : capped, capped);
    }
    return std::max(1u, count);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    return _wfopen(Wide(path).c_str(), Wide(mode).c_str());
}

} // namespace vuveza::host::host_system
