// The seam between the batch supervisor and the way its worker processes are started. The
// supervisor sees numbered slots, each holding at most one worker: bytes go to it, bytes come
// from it, and when it ends the backend says why ("crashed (SIGSEGV)"). The Linux backend forks
// the tool itself (ForkedWorkers); another backend may start the same program as a worker with
// its own pipes. The worker's side is a ByteStream served by ServeFiles (Worker.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vuveza::host {

// A worker's end of its connection to the supervisor.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to `size` bytes into `into`; 0 when the supervisor has gone, -1 on an error.
    virtual long Read(char* into, std::size_t size) = 0;
    virtual bool Write(std::string_view bytes) = 0;
};

class WorkerProcesses {
public:
    virtual ~WorkerProcesses() = default;

    virtual std::size_t Slots() const = 0;
    // Starts a worker in the empty slot; false and the reason when none can be started.
    virtual bool Start(std::size_t slot, std::string* error) = 0;
    // False when the worker cannot take the bytes (it has ended; Wait will report it).
    virtual bool Send(std::size_t slot, std::string_view bytes) = 0;

    struct Event {
        std::size_t slot = 0;
        std::string bytes;  // what the worker sent
        bool ended = false; // the worker is gone: call Reap
    };
    // Waits at most `timeout` for workers to send something or to end.
    virtual std::vector<Event> Wait(std::chrono::milliseconds timeout) = 0;

    // Tells the slot's worker that no more files come: it ends once it has sent the report of
    // the file it holds.
    virtual void Finish(std::size_t slot) = 0;
    // Ends the slot's worker at once (it overran its time).
    virtual void Kill(std::size_t slot) = 0;
    // Empties the slot of a worker that has ended, and says why it ended: "crashed (SIGSEGV)",
    // "aborted (SIGABRT)", "was killed (SIGKILL)", "exited with status 3", or empty when it
    // exited normally.
    virtual std::string Reap(std::size_t slot) = 0;
};

// The body of a worker: serves the stream until the supervisor goes; returns the exit status.
using WorkerBody = std::function<int(ByteStream&)>;

// Workers forked from this process, each running body in its own copy of everything loaded so
// far. Fork only while this process has one thread: the copy holds that thread alone. A worker's
// heap and other private memory may grow by memoryLimit bytes beyond what it inherited (0: no
// limit), so an allocation beyond that fails in that worker alone.
std::unique_ptr<WorkerProcesses> ForkedWorkers(std::size_t slots, WorkerBody body,
                                               std::uint64_t memoryLimit = 0);

// This target's workers: forks on Linux; on Windows the same program started again with the
// same command line (windows/SpawnedWorkers.cpp), which becomes the worker of that batch when it
// reaches the batch's SuperviseThisBatch. memoryLimit as for ForkedWorkers (on Windows a job
// object's limit).
std::unique_ptr<WorkerProcesses> TargetWorkers(std::size_t slots, WorkerBody body,
                                               std::uint64_t memoryLimit);
// Called once at the start of every batch, in the same order in every process of the program.
// True: this process supervises the batch (always on Linux). In a process started as a worker
// of a later batch, false: skip this one, its supervisor runs it. In a process started as the
// worker of this batch it does not return: it serves the supervisor with body and exits with
// its status.
bool SuperviseThisBatch(const WorkerBody& body);
// True in a process started as a worker (Windows), which goes through the supervisor's set-up
// again on its way to its batch: it must not make what only the supervisor makes (a copy of
// standard input, a report).
bool StartedAsWorker();

} // namespace vuveza::host
