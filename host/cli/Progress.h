// The batch's progress as a bar on standard error, drawn only when standard error is a terminal,
// with the file's message lines written above it.
#pragma once

#include <cstddef>
#include <string>

namespace vuveza::host {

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

} // namespace vuveza::host
