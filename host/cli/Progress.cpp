#include "Progress.h"

#include "HostSystem.h"

#include <cstdio>

namespace vuveza::host {

Progress::Progress(std::size_t total)
    : total_(total), enabled_(host_system::StandardErrorIsTerminal()) {}

void Progress::Draw() {
    if (!enabled_)
        return;
    constexpr int kWidth = 40;
    const int filled = total_ ? static_cast<int>(kWidth * done_ / total_) : kWidth;
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                 kWidth - filled, "", done_, total_);
    std::fflush(stderr);
    drawn_ = true;
}

void Progress::Advance() {
    ++done_;
    Draw();
}

void Progress::Print(const std::string& line) {
    if (drawn_)
        std::fputs("\r\033[K", stderr);
    std::fputs(line.c_str(), stderr);
    if (drawn_)
        Draw();
}

void Progress::Finish() {
    if (drawn_)
        std::fputs("\r\033[K", stderr);
    drawn_ = false;
    std::fflush(stderr);
}

} // namespace vuveza::host
