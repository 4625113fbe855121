// What the tool writes to standard output and standard error, every write checked and whole
// (OutputStream). The first write that fails is kept: a batch stops there, and the tool ends by
// it, with a line that names it, or quietly when the reader went away. A stream that failed is
// not written again; the other still is (the line and the summary go to standard error when
// standard output was lost). A message is one line,
// "vuveza-overlay: " and its text with whatever came from outside escaped (TerminalText). The
// progress bar, when one is shown, is cleared before a message and drawn again after it.
#pragma once

#include "OutputStream.h"
#include "Progress.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vuveza::host {

struct LostStream {
    std::string stream; // "standard output"
    WriteFailure failure;
};
// "standard output: No space left on device"
std::string LostText(const LostStream& lost);

class ToolStreams {
public:
    ToolStreams();

    // False when the stream is lost, by this write or an earlier one.
    bool Out(std::string_view text);
    bool Say(std::string_view message);
    // The report (--report), appended to; false and *reason when it cannot be opened.
    bool OpenReport(const std::string& path, std::string* reason);
    bool Record(std::string_view line);

    bool StandardOutputIsTerminal() const { return out_.stream->IsTerminal(); }

    // A bar on standard error for total files when it is a terminal on which it cannot land
    // among the output: standard output is another file, or carries nothing (outputUsed false).
    void ShowProgress(std::size_t total, bool outputUsed);
    void Advance();
    // Clears the bar; the batch's last lines follow.
    void EndProgress();

    const std::optional<LostStream>& Lost() const { return lost_; }
    // What ends the tool after a lost stream: nothing when the reader went away (the caller ends
    // as Unix tools end, EndAsTheReaderWentAway), else the line that says what was lost.
    std::optional<std::string> LostLine() const;

private:
    struct Stream {
        std::unique_ptr<OutputStream> stream;
        std::string name;
        bool lost = false;
    };
    bool Write(Stream& stream, std::string_view text);

    Stream out_, err_, report_;
    std::optional<Progress> progress_;
    bool drawn_ = false;
    std::optional<LostStream> lost_;
};

} // namespace vuveza::host
