// The Linux side: descriptors written with write(2). SIGPIPE is ignored for the whole tool
// (HostSystem's PrepareStandardStreams), so a reader that went away is EPIPE here.
#include "OutputStream.h"

#include "host/output/SystemError.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vuveza::host {
namespace {

bool IsRegular(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

OutputStream::OutputStream(std::intptr_t handle, bool owned)
    : handle_(handle), owned_(owned), regular_(IsRegular(static_cast<int>(handle))) {}

// The standard descriptors are not owned, so the destructor leaves them open.
OutputStream::OutputStream(Standard stream)
    : OutputStream(stream == Standard::Output ? STDOUT_FILENO : STDERR_FILENO, false) {}

// O_APPEND puts each write at the file's end at that moment, and a worker that executes another
// program does not pass the descriptor on. The caller owns the stream.
std::unique_ptr<OutputStream> OutputStream::Append(const std::string& name, std::string* reason) {
    const int fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *reason = SystemErrorText(errno);
        return nullptr;
    }
    return std::unique_ptr<OutputStream>(new OutputStream(fd, true));
}

OutputStream::~OutputStream() {
    if (owned_)
        close(static_cast<int>(handle_));
}

// Nothing is returned once the whole text is written; empty text succeeds without a call to write.
std::optional<WriteFailure> OutputStream::Write(std::string_view text) {
    const int fd = static_cast<int>(handle_);
    // Where the text begins, when it is written at the end of a file that can be cut again.
    off_t start = -1;
    if (regular_) {
        struct stat status {};
        const off_t at = lseek(fd, 0, SEEK_CUR);
        // With the offset before the end, cutting there would drop bytes that were in the file
        // already, so start stays -1.
        if (at >= 0 && fstat(fd, &status) == 0 && at == status.st_size)
            start = at;
    }
    std::string_view left = text;
    while (!left.empty()) {
        const ssize_t wrote = write(fd, left.data(), left.size());
        if (wrote > 0) {
            // A write may take only part: 4 of 10 bytes leaves 6 for the next round.
            left.remove_prefix(static_cast<std::size_t>(wrote));
            continue;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        // Kept before ftruncate and lseek can change errno. A write of 0 bytes sets none and
        // counts as EIO, which also keeps the loop from running forever.
        const int error = wrote == 0 ? EIO : errno;
        // A disk that fills after 60 of 100 bytes at offset 500 leaves 560; the file is cut back
        // to 500. The offset does not move with the cut, so it is set back too, or a later write
        // could leave a gap.
        if (start >= 0 && left.size() < text.size() && ftruncate(fd, start) == 0)
            lseek(fd, start, SEEK_SET);
        return WriteFailure{error == EPIPE, SystemErrorText(error)};
    }
    return std::nullopt;
}

bool OutputStream::IsTerminal() const {
    return isatty(static_cast<int>(handle_)) == 1;
}

bool OutputStream::SharesTerminalWith(const OutputStream& other) const {
    struct stat mine {
    }, theirs{};
    return IsTerminal() && other.IsTerminal() && fstat(static_cast<int>(handle_), &mine) == 0 &&
           fstat(static_cast<int>(other.handle_), &theirs) == 0 && mine.st_rdev == theirs.st_rdev;
}

void EndAsTheReaderWentAway() {
    // The default action must be back before the raise, which would otherwise be ignored. The
    // parent then sees a death by SIGPIPE; _exit gives the matching status, 141, should the signal
    // be blocked.
    signal(SIGPIPE, SIG_DFL);
    raise(SIGPIPE);
    _exit(128 + SIGPIPE);
}

} // namespace vuveza::host
