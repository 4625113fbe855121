/*
 * Counts finished files, limits how often the bar is due, and builds the text that draws or blanks
 * it.
 */
#include "Progress.h"

namespace vuveza::host {
namespace {

constexpr int kWidth = 40;
constexpr std::chrono::milliseconds kRedrawn{100};

} // namespace

Progress::Progress(std::size_t total) : total_(total) {}

bool Progress::Advance() {
    ++done_;
    const auto now = std::chrono::steady_clock::now();
    if (done_ < total_ && now - drawn_ < kRedrawn)
        return false;
    drawn_ = now;
    return true;
}

std::string Progress::Bar() const {
    // Multiplying first keeps the fraction: 120 of 400 gives 40 * 120 / 400 = 12 marks. A total of
    // zero gives a full bar.
    const auto filled = static_cast<std::size_t>(total_ ? kWidth * done_ / total_ : kWidth);
    return "\r[" + std::string(filled, '#') + std::string(kWidth - filled, ' ') + "] " +
           std::to_string(done_) + "/" + std::to_string(total_);
}

std::string Progress::Clearing() const {
    // The leading "\r" takes no column, so it gets no space.
    return "\r" + std::string(Bar().size() - 1, ' ') + "\r";
}

} // namespace vuveza::host
