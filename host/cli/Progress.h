// The batch's progress as a bar on one line of a terminal: its text, and when it is due to be
// drawn again (at most ten times a second, and at the last file). ToolStreams draws it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vuveza::host {

class Progress {
public:
    explicit Progress(std::size_t total);
    // Counts a file done; true when the bar is due to be drawn again.
    bool Advance();
    // The bar, from the start of its line: "\r[#####        ] 120/400".
    std::string Bar() const;
    // What blanks the bar's line and leaves the cursor at its start.
    std::string Clearing() const;

private:
    std::size_t total_, done_ = 0;
    std::chrono::steady_clock::time_point drawn_;
};

} // namespace vuveza::host
