// The Windows backend of WorkerProcesses: there is no fork, so each worker is the same program
// started again with the same command line and, in its environment, the number of the batch it
// serves. It sets itself up as the supervisor did (options, component, DCMTK), skips the batches
// before its own and, on reaching its own batch's SuperviseThisBatch, serves requests on its
// standard input and output, which are pipes to the supervisor.
//
// Anonymous pipes cannot be waited on, so one thread per worker reads its output and queues
// what it read; Wait takes from that queue.
#include "host/batch/WorkerProcesses.h"

#include "platform/win32.h"

#include <psapi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace vuveza::host {
namespace {

constexpr const wchar_t* kWorkerMarker = L"VUVEZA_OVERLAY_WORKER";
// How many batches this process has begun (SuperviseThisBatch calls).
int batchesBegun = 0;
// The exit code TerminateProcess gives a worker that overran its time.
constexpr UINT kKilled = 0xDEAD;

class HandleStream final : public ByteStream {
public:
    HandleStream(HANDLE in, HANDLE out) : in_(in), out_(out) {}
    long Read(char* into, std::size_t size) override {
        DWORD got = 0;
        if (!ReadFile(in_, into, static_cast<DWORD>(size), &got, nullptr))
            return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
        return static_cast<long>(got);
    }
    bool Write(std::string_view bytes) override { return WriteAll(out_, bytes); }

    static bool WriteAll(HANDLE handle, std::string_view bytes) {
        while (!bytes.empty()) {
            DWORD sent = 0;
            if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &sent,
                           nullptr) ||
                sent == 0)
                return false;
            bytes.remove_prefix(sent);
        }
        return true;
    }

private:
    HANDLE in_, out_;
};

// Ctrl+C and Ctrl+Break reach every process of the console: a worker leaves them to its
// supervisor, which lets it finish its file.
BOOL WINAPI LeaveToTheSupervisor(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

// A worker's connection to its supervisor, taken from its standard input and output before
// main runs, which then lead nowhere: nothing else in the program may read the requests (a
// "--files-from -" list would) or write into the reports. Its standard error goes nowhere
// either: the set-up it repeats would say again what the supervisor has said.
struct WorkerConnection {
    HANDLE in = nullptr, out = nullptr;
    int batch = 0; // the batch to serve, counted from 1; 0 in a process that is no worker
    WorkerConnection() {
        wchar_t number[16] = {};
        if (GetEnvironmentVariableW(kWorkerMarker, number, 16) == 0)
            return;
        batch = std::max(1, _wtoi(number));
        SetConsoleCtrlHandler(LeaveToTheSupervisor, TRUE);
        // Reopening a standard stream closes its handle: the connection keeps copies.
        const HANDLE self = GetCurrentProcess();
        if (!DuplicateHandle(self, GetStdHandle(STD_INPUT_HANDLE), self, &in, 0, FALSE,
                             DUPLICATE_SAME_ACCESS) ||
            !DuplicateHandle(self, GetStdHandle(STD_OUTPUT_HANDLE), self, &out, 0, FALSE,
                             DUPLICATE_SAME_ACCESS) ||
            std::freopen("NUL", "rb", stdin) == nullptr ||
            std::freopen("NUL", "wb", stdout) == nullptr ||
            std::freopen("NUL", "wb", stderr) == nullptr)
            std::exit(3);
    }
};
const WorkerConnection kConnection;

std::string DescribeEnd(DWORD code) {
    char text[48];
    if (code == 0)
        return {};
    if (code == kKilled)
        return "was killed (TerminateProcess)";
    if (code == 0xC0000005)
        return "crashed (access violation)";
    if (code == 0xC00000FD)
        return "crashed (stack overflow)";
    if (code >= 0xC0000000) {
        std::snprintf(text, sizeof text, "crashed (exception 0x%08lX)", code);
        return text;
    }
    if (code == 3) // what abort() exits with
        return "aborted or exited with status 3";
    return "exited with status " + std::to_string(code);
}

class Spawned final : public WorkerProcesses {
public:
    Spawned(std::size_t slots, std::uint64_t memoryLimit)
        : slots_(slots), batch_(std::to_wstring(batchesBegun)) {
        // A worker sets itself up as this process did, so it may use what this process uses
        // now and grow by the limit beyond it; an allocation past that fails in that worker.
        PROCESS_MEMORY_COUNTERS_EX used{};
        used.cb = sizeof used;
        if (memoryLimit == 0 ||
            !GetProcessMemoryInfo(GetCurrentProcess(),
                                  reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&used), sizeof used))
            return;
        jobs_ = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
        limit.BasicLimitInformation.LimitFlags =
            JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        limit.ProcessMemoryLimit =
            static_cast<SIZE_T>(std::min<std::uint64_t>(used.PrivateUsage + memoryLimit, SIZE_MAX));
        if (jobs_ && !SetInformationJobObject(jobs_, JobObjectExtendedLimitInformation, &limit,
                                              sizeof limit)) {
            CloseHandle(jobs_);
            jobs_ = nullptr;
        }
    }
    ~Spawned() override {
        // Closing a worker's input ends its loop; all are closed first, so the workers end
        // together instead of one after another, and then they are collected.
        for (auto& slot : slots_)
            if (slot.process) {
                CloseHandle(slot.input);
                slot.input = nullptr;
            }
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].process)
                Reap(i);
        if (jobs_)
            CloseHandle(jobs_);
    }

    std::size_t Slots() const override { return slots_.size(); }

    bool Start(std::size_t index, std::string* error) override {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE toWorker = nullptr, workerIn = nullptr, fromWorker = nullptr, workerOut = nullptr;
        if (!CreatePipe(&workerIn, &toWorker, &inherit, 0) ||
            !CreatePipe(&fromWorker, &workerOut, &inherit, 0)) {
            *error = "no pipe for a worker (error " + std::to_string(GetLastError()) + ")";
            for (HANDLE h : {toWorker, workerIn, fromWorker, workerOut})
                if (h)
                    CloseHandle(h);
            return false;
        }
        // The supervisor's ends stay with the supervisor.
        SetHandleInformation(toWorker, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(fromWorker, HANDLE_FLAG_INHERIT, 0);

        std::wstring program(MAX_PATH, L'\0');
        program.resize(GetModuleFileNameW(nullptr, program.data(), MAX_PATH));
        std::wstring line = GetCommandLineW();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = workerIn;
        startup.hStdOutput = workerOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process{};
        std::lock_guard lock(mutex_); // the marker is in this process's environment meanwhile
        SetEnvironmentVariableW(kWorkerMarker, batch_.c_str());
        // Suspended until it is in the job, so it never runs without the memory limit.
        const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                            CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
        const DWORD failure = GetLastError();
        SetEnvironmentVariableW(kWorkerMarker, nullptr);
        CloseHandle(workerIn);
        CloseHandle(workerOut);
        if (!started) {
            CloseHandle(toWorker);
            CloseHandle(fromWorker);
            *error = "no worker process (error " + std::to_string(failure) + ")";
            return false;
        }
        if (jobs_)
            AssignProcessToJobObject(jobs_, process.hProcess); // failing that, no limit
        ResumeThread(process.hThread);
        CloseHandle(process.hThread);
        Slot& slot = slots_[index];
        slot.process = process.hProcess;
        slot.input = toWorker;
        slot.output = fromWorker;
        slot.ended = false;
        slot.reader = std::thread([this, index, fromWorker] { ReadOutput(index, fromWorker); });
        return true;
    }

    bool Send(std::size_t index, std::string_view bytes) override {
        return slots_[index].process && slots_[index].input &&
               HandleStream::WriteAll(slots_[index].input, bytes);
    }

    std::vector<Event> Wait(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
        std::vector<Event> events(queue_.begin(), queue_.end());
        queue_.clear();
        for (const auto& event : events)
            if (event.ended)
                slots_[event.slot].ended = true;
        return events;
    }

    void Finish(std::size_t index) override {
        if (slots_[index].input) {
            CloseHandle(slots_[index].input);
            slots_[index].input = nullptr;
        }
    }

    void Kill(std::size_t index) override {
        if (slots_[index].process)
            TerminateProcess(slots_[index].process, kKilled);
    }

    std::string Reap(std::size_t index) override {
        Slot& slot = slots_[index];
        if (!slot.process)
            return {};
        if (slot.input)
            CloseHandle(slot.input);
        WaitForSingleObject(slot.process, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(slot.process, &code);
        CloseHandle(slot.process);
        if (slot.reader.joinable())
            slot.reader.join(); // its pipe broke when the worker ended
        CloseHandle(slot.output);
        {
            // Whatever the reader queued for this slot belongs to the worker just reaped.
            std::lock_guard lock(mutex_);
            std::erase_if(queue_, [&](const Event& event) { return event.slot == index; });
        }
        slot = Slot();
        return DescribeEnd(code);
    }

private:
    struct Slot {
        HANDLE process = nullptr, input = nullptr, output = nullptr;
        bool ended = false;
        std::thread reader;
    };

    void ReadOutput(std::size_t index, HANDLE output) {
        char buffer[1 << 16];
        for (;;) {
            DWORD got = 0;
            const bool read = ReadFile(output, buffer, sizeof buffer, &got, nullptr) && got > 0;
            Event event;
            event.slot = index;
            if (read)
                event.bytes.assign(buffer, got);
            else
                event.ended = true;
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(event));
            }
            arrived_.notify_one();
            if (!read)
                return;
        }
    }

    std::vector<Slot> slots_;
    const std::wstring batch_; // the number of the batch the workers serve
    HANDLE jobs_ = nullptr;    // holds every worker, with the memory limit
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Event> queue_;
};

} // namespace

std::unique_ptr<WorkerProcesses> TargetWorkers(std::size_t slots, WorkerBody,
                                               std::uint64_t memoryLimit) {
    return std::make_unique<Spawned>(slots, memoryLimit);
}

bool SuperviseThisBatch(const WorkerBody& body) {
    ++batchesBegun;
    if (kConnection.batch == 0)
        return true;
    if (batchesBegun < kConnection.batch)
        return false;
    HandleStream stream(kConnection.in, kConnection.out);
    std::exit(body(stream));
}

bool StartedAsWorker() {
    return kConnection.batch != 0;
}

} // namespace vuveza::host
