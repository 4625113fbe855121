// A stream the tool writes its text to: standard output, standard error, or a file it appends
// to (--report). Every write is checked and whole: it writes all of the text or says why not,
// and on a regular file a write that fails part way is cut off again, so the file holds whole
// lines and never the start of one. One implementation per target in linux/ and windows/.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vuveza::host {

struct WriteFailure {
    bool readerGone = false; // a pipe whose reader has closed it (EPIPE, ERROR_NO_DATA)
    std::string reason;      // "No space left on device"
};

class OutputStream {
public:
    enum class Standard { Output, Error };
    explicit OutputStream(Standard stream);
    // name for appending, made when missing; null and *reason when it cannot be opened.
    static std::unique_ptr<OutputStream> Append(const std::string& name, std::string* reason);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    std::optional<WriteFailure> Write(std::string_view text);
    bool IsTerminal() const;
    // Both streams show on one terminal (a console on Windows).
    bool SharesTerminalWith(const OutputStream& other) const;

private:
    OutputStream(std::intptr_t handle, bool owned);
    std::intptr_t handle_; // the descriptor, or the HANDLE
    bool owned_;           // closed with the stream
    bool regular_;         // a file on disk, where a part written can be cut off again
};

// Ends the process as a Unix tool ends when the reader of its output goes away (| head): by
// SIGPIPE, without a word. Windows has no such signal: there it exits with status 1, quietly.
[[noreturn]] void EndAsTheReaderWentAway();

} // namespace vuveza::host
