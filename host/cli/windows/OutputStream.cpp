// The Windows side: handles written with WriteFile, so the C runtime's text mode and buffers
// never stand between the tool and the system's answer.
#include "OutputStream.h"

#include "host/output/SystemError.h"

#include "platform/text.h"
#include "platform/win32.h"

#include <cstdlib>

namespace vuveza::host {
namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

std::wstring Wide(const std::string& text) {
    const std::u16string wide = platform::Utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    // The call succeeds only on console handles, so output redirected to a file or a pipe gives
    // false.
    return GetConsoleMode(handle, &mode) != 0;
}

} // namespace

OutputStream::OutputStream(std::intptr_t handle, bool owned)
    : handle_(handle), owned_(owned), regular_(GetFileType(AsHandle(handle)) == FILE_TYPE_DISK) {}

// Standard handles belong to the process, so they are not owned and the destructor leaves them
// open.
OutputStream::OutputStream(Standard stream)
    : OutputStream(reinterpret_cast<std::intptr_t>(GetStdHandle(
                       stream == Standard::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE)),
                   false) {}

std::unique_ptr<OutputStream> OutputStream::Append(const std::string& name, std::string* reason) {
    // Append access without general write access makes the system put each write at the file's
    // current end, even when another process is appending too. An existing file keeps its content.
    const HANDLE file = CreateFileW(Wide(name).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = SystemErrorText(GetLastError());
        return nullptr;
    }
    return std::unique_ptr<OutputStream>(
        new OutputStream(reinterpret_cast<std::intptr_t>(file), true));
}

OutputStream::~OutputStream() {
    if (owned_)
        CloseHandle(AsHandle(handle_));
}

std::optional<WriteFailure> OutputStream::Write(std::string_view text) {
    const HANDLE handle = AsHandle(handle_);
    // GetStdHandle gives null when the process has no such stream, and the invalid value when it
    // fails.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return WriteFailure{false, SystemErrorText(ERROR_INVALID_HANDLE)};
    // Where the text begins, when it is written at the end of a file that can be cut again.
    std::optional<LARGE_INTEGER> start;
    if (regular_) {
        LARGE_INTEGER at{}, size{};
        // The position must equal the size: with bytes after it, a later cut would also remove
        // content this call never wrote.
        if (SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT) &&
            GetFileSizeEx(handle, &size) && at.QuadPart == size.QuadPart)
            start = at;
    }
    std::string_view left = text;
    while (!left.empty()) {
        DWORD wrote = 0;
        // A write may take only part of the text, so the loop goes on with the rest. Success with
        // zero bytes counts as failure, or the loop might never end.
        if (WriteFile(handle, left.data(), static_cast<DWORD>(left.size()), &wrote, nullptr) &&
            wrote > 0) {
            left.remove_prefix(wrote);
            continue;
        }
        // Read before the calls below, which can replace the thread's last error.
        const DWORD error = GetLastError();
        // Only a partial write needs undoing: with 40 of 100 bytes written, 60 are left and the
        // file is cut back to where the text began.
        if (start && left.size() < text.size() &&
            SetFilePointerEx(handle, *start, nullptr, FILE_BEGIN))
            SetEndOfFile(handle);
        // The flag is true only when the pipe's other end has gone. A zero error code, possible
        // after a zero-byte write, is reported as a write fault.
        return WriteFailure{error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE,
                            SystemErrorText(error ? error : ERROR_WRITE_FAULT)};
    }
    return std::nullopt;
}

bool OutputStream::IsTerminal() const {
    return IsConsole(AsHandle(handle_));
}

bool OutputStream::SharesTerminalWith(const OutputStream& other) const {
    // A process has one console at most.
    return IsTerminal() && other.IsTerminal();
}

void EndAsTheReaderWentAway() {
    // Ends at once with status 1, without running destructors or atexit handlers.
    std::_Exit(1);
}

} // namespace vuveza::host
