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

std::wstring CommandLine(const std::string& tool, const std::vector<std::string>& arguments) {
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
    return line;
}

// Starts `line` with the given standard handles, detached: a console of its own would outlive
// the tool for a moment (wine's conhost) and hold the output files open.
bool StartDetached(std::wstring line, HANDLE in, HANDLE out, HANDLE err,
                   PROCESS_INFORMATION& process) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    return CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &process);
}

// Waits for the process to end, gives its exit code to `run` and closes its handles.
void AwaitExit(const PROCESS_INFORMATION& process, ToolRun& run) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code))
        run.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

HANDLE OpenInput(const std::string& input) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(input.empty() ? L"NUL" : Wide(input).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

} // namespace

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::string& scratch, const ToolStreams& streams) {
    const std::string outPath = streams.output.empty() ? scratch + "/stdout.txt" : streams.output;
    const std::string errPath = streams.error.empty() ? scratch + "/stderr.txt" : streams.error;
    ToolRun run;
    const HANDLE out = CreateOutput(outPath), err = CreateOutput(errPath);
    const HANDLE in = OpenInput(streams.input);
    PROCESS_INFORMATION process{};
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        StartDetached(CommandLine(tool, arguments), in, out, err, process))
        AwaitExit(process, run);
    for (const HANDLE handle : {in, out, err})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    if (streams.output.empty())
        run.out = Slurp(outPath);
    if (streams.error.empty())
        run.err = Slurp(errPath);
    return run;
}

std::optional<ToolRun> RunOnTerminal(const std::string&, const std::vector<std::string>&,
                                     const std::string&, bool) {
    return std::nullopt;
}

struct StartedTool::Process {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr; // the read end of its standard output
};

StartedTool::StartedTool(const std::string& tool, const std::vector<std::string>& arguments,
                         const std::string& scratch)
    : process_(std::make_unique<Process>()) {
    errPath_ = scratch + "/stderr.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&process_->output, &writeEnd, &inherit, 0))
        return;
    SetHandleInformation(process_->output, HANDLE_FLAG_INHERIT, 0);
    const HANDLE err = CreateOutput(errPath_), in = OpenInput({});
    if (!StartDetached(CommandLine(tool, arguments), in, writeEnd, err, process_->process))
        process_->process = PROCESS_INFORMATION{};
    for (const HANDLE handle : {in, err, writeEnd})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
}

StartedTool::~StartedTool() {
    Wait();
}

bool StartedTool::ReadMore() {
    char bytes[4096];
    DWORD got = 0;
    if (!process_->output || !ReadFile(process_->output, bytes, sizeof bytes, &got, nullptr) ||
        got == 0)
        return false;
    buffered_.append(bytes, got);
    return true;
}

void StartedTool::CloseOutput() {
    if (process_->output)
        CloseHandle(process_->output);
    process_->output = nullptr;
}

// Ctrl+C and Ctrl+Break go to the processes of a console, which the test and the tool it starts
// detached do not share; under wine GenerateConsoleCtrlEvent refuses even a console the test
// makes for the two (ERROR_INVALID_ACCESS), so the tool's handler goes untested here.
bool StartedTool::Signals() {
    return false;
}

void StartedTool::Signal(int, bool) {}

ToolRun StartedTool::AwaitEnd() {
    ToolRun run;
    if (process_->process.hProcess)
        AwaitExit(process_->process, run);
    return run;
}

void SetToolEnvironment(const char* name, const char* value) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
}

} // namespace vuveza::test
