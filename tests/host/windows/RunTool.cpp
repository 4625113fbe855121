// CreateProcessW with a command line quoted the way CommandLineToArgvW reads it back, and the
// child's standard output and error redirected to inheritable file handles.
#include "RunTool.h"

#include "platform/text.h"

#include <windows.h>

namespace vuveza::test {
namespace {

std::wstring Wide(const std::string& text) {
    const std::u16string wide =
        vuveza::platform::MultiByteToUtf16(CP_UTF8, text).value_or(std::u16string());
    return std::wstring(AsWide(wide.c_str()), wide.size());
}

// Backslashes are literal unless they precede a quote; then they double, and the quote is
// escaped.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

HANDLE CreateOutput(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const std::string& input) {
    const std::string outPath = scratch + "/stdout.txt", errPath = scratch + "/stderr.txt";
    std::wstring line;
    AppendQuoted(line, Wide(tool));
    for (const auto& argument : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }
    // Under wine the first process that needs the desktop starts the desktop's process
    // (explorer.exe), which keeps that process's standard error open for as long as it runs.
    // Asked for here, it keeps the test's own; otherwise a tool could start it with its error
    // file, and the scratch folder could not be removed.
    static const HWND desktop = GetDesktopWindow();
    (void)desktop;
    ToolRun run;
    const HANDLE out = CreateOutput(outPath), err = CreateOutput(errPath);
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE in =
        CreateFileW(input.empty() ? L"NUL" : Wide(input).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        // Detached: a console of its own would outlive the tool for a moment (wine's conhost)
        // and hold the output files open.
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            run.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    for (const HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    run.out = Slurp(outPath);
    run.err = Slurp(errPath);
    return run;
}

void SetToolEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
}

} // namespace vuveza::test
