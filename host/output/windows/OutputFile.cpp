// The Windows side of WriteOutputFile: the bytes go to a hidden temporary file beside the
// image, which then replaces the image in one step (MoveFileExW), so a failed or interrupted
// write leaves no partial image.
#include "host/output/OutputFile.h"

#include "host/output/SystemError.h"

#include "platform/text.h"
#include "platform/win32.h"

#include <atomic>
#include <string>

namespace vuveza::host {
namespace {

std::wstring Wide(const std::string& text) {
    const std::u16string wide = platform::Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

// Unique within the folder: workers are processes, and a process may write from threads.
std::wstring TemporaryName(const std::wstring& path) {
    static std::atomic<unsigned> next{0};
    const auto slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return folder + L"." + name + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::to_wstring(next++) + L".part";
}

} // namespace

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes,
                     std::string* reason) {
    const std::wstring final = Wide(path), temporary = TemporaryName(final);
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    bool written = file != INVALID_HANDLE_VALUE;
    while (written && !bytes.empty()) {
        DWORD wrote = 0;
        written =
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
            wrote > 0;
        bytes = bytes.subspan(written ? wrote : bytes.size());
    }
    DWORD error = written ? ERROR_SUCCESS : GetLastError();
    if (file != INVALID_HANDLE_VALUE && !CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    // The image is an ordinary file once it has its name.
    if (written && (!SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL) ||
                    !MoveFileExW(temporary.c_str(), final.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        if (file != INVALID_HANDLE_VALUE)
            DeleteFileW(temporary.c_str());
        *reason = "cannot write " + path + " (" + SystemErrorText(error) + ")";
    }
    return written;
}

} // namespace vuveza::host
