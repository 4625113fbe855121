// Runs the files of a batch on a few threads and hands their reports out in input order. At most
// a small window of reports waits for its turn, so memory stays flat however many files there
// are.
#pragma once

#include "OverlayJob.h"

#include <cstddef>
#include <functional>

namespace vuveza::overlay {

using Work = std::function<FileReport(std::size_t index)>;
// Called for file 0, 1, 2, ... in order, one call at a time.
using Deliver = std::function<void(std::size_t index, FileReport& report)>;

void RunInOrder(std::size_t count, int threads, const Work& work, const Deliver& deliver);

// A progress bar on standard error, drawn only when standard error is a terminal.
class Progress {
public:
    explicit Progress(std::size_t total);
    void Advance();
    // Writes a message line without tearing the bar.
    void Print(const std::string& line);
    void Finish();

private:
    void Draw();
    std::size_t total_, done_ = 0;
    bool enabled_;
    bool drawn_ = false;
};

} // namespace vuveza::overlay
