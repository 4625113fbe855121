// The Linux backend of WorkerProcesses: each worker is a fork of the tool, connected by a
// socket pair (one descriptor each way; send with MSG_NOSIGNAL, so a worker that died never
// raises SIGPIPE in the supervisor).
#include "host/batch/WorkerProcesses.h"

#include "host/batch/Interruption.h"
#include "host/batch/ProcessExit.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vuveza::host {
namespace {

class SocketStream final : public ByteStream {
public:
    explicit SocketStream(int fd) : fd_(fd) {}
    // A worker interrupted while it waits for its next file ends there.
    long Read(char* into, std::size_t size) override {
        for (;;) {
            const ssize_t got = recv(fd_, into, size, 0);
            if (got >= 0 || errno != EINTR)
                return static_cast<long>(got);
            if (Interruption() != 0)
                return 0;
        }
    }
    bool Write(std::string_view bytes) override { return SendAll(fd_, bytes); }

    static bool SendAll(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

private:
    int fd_;
};

std::string SignalName(int signal) {
    if (const char* abbreviation = sigabbrev_np(signal))
        return std::string("SIG") + abbreviation;
    return "signal " + std::to_string(signal);
}

std::string DescribeEnd(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0
                   ? std::string()
                   : "exited with status " + std::to_string(WEXITSTATUS(status));
    if (!WIFSIGNALED(status))
        return "ended in an unknown way";
    const int signal = WTERMSIG(status);
    const std::string name = SignalName(signal);
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGILL:
    case SIGFPE:
        return "crashed (" + name + ")";
    case SIGABRT:
        return "aborted (" + name + ")";
    default:
        return "was killed (" + name + ")";
    }
}

class Forked final : public WorkerProcesses {
public:
    Forked(std::size_t slots, WorkerBody body, std::uint64_t memoryLimit)
        : slots_(slots), body_(std::move(body)), memoryLimit_(memoryLimit) {}
    ~Forked() override {
        // Closing a worker's socket ends its loop; all are closed first, so the workers end
        // together instead of one after another, and then they are collected.
        for (auto& slot : slots_)
            if (slot.pid > 0)
                close(slot.fd);
        for (auto& slot : slots_)
            if (slot.pid > 0) {
                int status = 0;
                while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
                }
            }
    }

    std::size_t Slots() const override { return slots_.size(); }

    bool Start(std::size_t index, std::string* error) override {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
            *error = std::string("no socket for a worker (") + std::strerror(errno) + ")";
            return false;
        }
        // Whatever sits in the buffers would otherwise be written twice, once by the child.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            *error = std::string("no worker process (") + std::strerror(errno) + ")";
            close(pair[0]);
            close(pair[1]);
            return false;
        }
        if (pid == 0)
            RunChild(pair[1], pair[0]);
        close(pair[1]);
        slots_[index].pid = pid;
        slots_[index].fd = pair[0];
        return true;
    }

    bool Send(std::size_t index, std::string_view bytes) override {
        return slots_[index].pid > 0 && SocketStream::SendAll(slots_[index].fd, bytes);
    }

    std::vector<Event> Wait(std::chrono::milliseconds timeout) override {
        std::vector<pollfd> watched;
        std::vector<std::size_t> owners;
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].pid > 0 && !slots_[i].ended) {
                watched.push_back({slots_[i].fd, POLLIN, 0});
                owners.push_back(i);
            }
        std::vector<Event> events;
        if (watched.empty())
            return events;
        const int ready = poll(watched.data(), watched.size(), static_cast<int>(timeout.count()));
        if (ready <= 0)
            return events;
        char buffer[1 << 16];
        for (std::size_t w = 0; w < watched.size(); ++w) {
            if (watched[w].revents == 0)
                continue;
            Event event;
            event.slot = owners[w];
            const ssize_t got = recv(watched[w].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got > 0)
                event.bytes.assign(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                event.ended = slots_[owners[w]].ended = true;
            events.push_back(std::move(event));
        }
        return events;
    }

    void Finish(std::size_t index) override {
        if (slots_[index].pid > 0)
            shutdown(slots_[index].fd, SHUT_WR);
    }

    void Kill(std::size_t index) override {
        if (slots_[index].pid > 0)
            kill(slots_[index].pid, SIGKILL);
    }

    std::string Reap(std::size_t index) override {
        Slot& slot = slots_[index];
        if (slot.pid <= 0)
            return {};
        close(slot.fd);
        int status = 0;
        while (waitpid(slot.pid, &status, 0) < 0 && errno == EINTR) {
        }
        slot = Slot();
        return DescribeEnd(status);
    }

private:
    struct Slot {
        pid_t pid = 0;
        int fd = -1;
        bool ended = false;
    };

    [[noreturn]] void RunChild(int fd, int parentEnd) {
        close(parentEnd);
        // The other workers' sockets stay theirs: a copy here would keep them open.
        for (auto& slot : slots_)
            if (slot.pid > 0)
                close(slot.fd);
        LimitMemory();
        SocketStream stream(fd);
        EndProcess(body_(stream));
    }

    // RLIMIT_DATA covers the heap and every private writable mapping (Linux 4.7 and later),
    // which is where decoded pixels live; shared libraries and fonts mapped from files do not
    // count against it. The limit is on growth: what the worker inherited (in a sanitizer build
    // that includes terabytes of reserved shadow memory) comes on top.
    void LimitMemory() const {
        if (memoryLimit_ == 0)
            return;
        std::FILE* status = std::fopen("/proc/self/status", "r");
        if (status == nullptr)
            return;
        unsigned long long inherited = 0;
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmData: %llu kB", &inherited) == 1)
                break;
        std::fclose(status);
        const rlim_t bytes = inherited * 1024 + memoryLimit_;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_DATA, &limit);
    }

    std::vector<Slot> slots_;
    WorkerBody body_;
    std::uint64_t memoryLimit_;
};

} // namespace

std::unique_ptr<WorkerProcesses> ForkedWorkers(std::size_t slots, WorkerBody body,
                                               std::uint64_t memoryLimit) {
    return std::make_unique<Forked>(slots, std::move(body), memoryLimit);
}

std::unique_ptr<WorkerProcesses> TargetWorkers(std::size_t slots, WorkerBody body,
                                               std::uint64_t memoryLimit) {
    return ForkedWorkers(slots, std::move(body), memoryLimit);
}

bool SuperviseThisBatch(const WorkerBody&) {
    return true; // a forked worker runs its body from the fork
}

bool StartedAsWorker() {
    return false;
}

} // namespace vuveza::host
