/*
 * Sends output, report lines and messages through one checked write, which gives up a stream after
 * its first failure and keeps the earliest loss of all for LostLine. Messages and the progress bar
 * share standard error, so drawn_ records whether a bar must be blanked before other text goes
 * there.
 */
#include "ToolStreams.h"

#include "host/batch/report/OutsideText.h"

namespace vuveza::host {

ToolStreams::ToolStreams()
    : out_{std::make_unique<OutputStream>(OutputStream::Standard::Output), "standard output"},
      err_{std::make_unique<OutputStream>(OutputStream::Standard::Error), "standard error"} {}

bool ToolStreams::Write(Stream& stream, std::string_view text) {
    if (stream.lost)
        return false;
    if (auto failure = stream.stream->Write(text)) {
        stream.lost = true;
        if (!lost_)
            lost_ = LostStream{stream.name, std::move(*failure)};
        return false;
    }
    return true;
}

bool ToolStreams::Out(std::string_view text) {
    return Write(out_, text);
}

bool ToolStreams::OpenReport(const std::string& path, std::string* reason) {
    report_ = {OutputStream::Append(path, reason), "the report " + path};
    return report_.stream != nullptr;
}

bool ToolStreams::Record(std::string_view line) {
    return !report_.stream || Write(report_, line); // no report asked for
}

bool ToolStreams::Say(std::string_view message) {
    const std::string line = "vuveza-overlay: " + TerminalText(message) + "\n";
    if (!drawn_)
        return Write(err_, line);
    // A single write blanks the bar, puts the message in its place and draws the bar again on the
    // next line.
    return Write(err_, progress_->Clearing() + line + progress_->Bar());
}

void ToolStreams::ShowProgress(std::size_t total, bool outputUsed) {
    // Out does not blank the bar before its text, so none is shown when that text lands on the
    // same terminal.
    if (err_.stream->IsTerminal() && !(outputUsed && out_.stream->SharesTerminalWith(*err_.stream)))
        progress_.emplace(total);
}

void ToolStreams::Advance() {
    if (progress_ && progress_->Advance())
        drawn_ = Write(err_, progress_->Bar());
}

void ToolStreams::EndProgress() {
    // Clearing is built from progress_, so this must come before the reset.
    if (drawn_)
        Write(err_, progress_->Clearing());
    drawn_ = false;
    progress_.reset();
}

std::string LostText(const LostStream& lost) {
    return lost.stream + ": " +
           (lost.failure.readerGone ? "its reader went away" : lost.failure.reason);
}

std::optional<std::string> ToolStreams::LostLine() const {
    // A reader that went away is passed over in silence, just like no loss.
    if (!lost_ || lost_->failure.readerGone)
        return std::nullopt;
    return LostText(*lost_);
}

} // namespace vuveza::host
