/*
 * Spreads numbered work over threads while delivering the reports in index order, and draws the
 * progress bar on standard error. In RunInOrder the calling thread works beside the pool and
 * returns after the last delivery. One mutex guards the counters, the waiting reports and the
 * delivering flag, but it is released around work and deliver. Progress has no lock of its own, so
 * its calls must not overlap.
 */
#include "Batch.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vuveza::overlay {

void RunInOrder(std::size_t count, int threads, const Work& work, const Deliver& deliver) {
    const std::size_t workers =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    // A worker may run ahead of the oldest undelivered file by this many files; the waiting
    // reports are small (a JSON line, a message), the pixels are already on disk.
    const std::size_t window = 4 * workers;

    std::mutex mutex;
    std::condition_variable turn;
    std::size_t next = 0, delivered = 0;
    std::map<std::size_t, FileReport> waiting;
    bool delivering = false;

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            turn.wait(lock, [&] { return next >= count || next < delivered + window; });
            if (next >= count)
                return;
            const std::size_t index = next++;
            lock.unlock();
            FileReport report = work(index);
            lock.lock();
            waiting.emplace(index, std::move(report));
            // One thread delivers at a time, in order; the others go back to work.
            if (delivering)
                continue;
            delivering = true;
            // With reports 1 and 2 waiting, the thread that brings 0 delivers all three. The last
            // look at waiting and the clearing of delivering happen under one hold of the lock, so
            // a report added during a delivery is not left behind.
            while (!waiting.empty() && waiting.begin()->first == delivered) {
                auto ready = waiting.extract(waiting.begin());
                lock.unlock();
                deliver(ready.key(), ready.mapped());
                lock.lock();
                ++delivered;
            }
            delivering = false;
            turn.notify_all();
        }
    };

    std::vector<std::thread> pool;
    for (std::size_t i = 1; i < workers; ++i)
        pool.emplace_back(worker);
    worker();
    for (auto& thread : pool)
        thread.join();
}

Progress::Progress(std::size_t total) : total_(total), enabled_(isatty(STDERR_FILENO) == 1) {}

void Progress::Draw() {
    if (!enabled_)
        return;
    constexpr int kWidth = 40;
    // 5 of 20 done gives 40 * 5 / 20 = 10 marks and 30 blanks; a total of 0 shows a full bar.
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

// The line must end with its own line break, or the redrawn bar, which starts with a carriage
// return, would overwrite it.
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

} // namespace vuveza::overlay
