#include "host/batch/Batch.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vuveza::host {
namespace {

using Clock = std::chrono::steady_clock;

// What the supervisor knows of one slot's worker.
struct SlotState {
    bool running = false;
    std::optional<std::size_t> file; // the file it works on
    std::optional<Stage> stage;      // how far it got with that file
    Clock::time_point started, deadline;
    FrameReader reader;
};

// How long a wait for the workers may last at most: an interruption is noticed within it even
// when its signal came just before the wait began.
constexpr std::chrono::milliseconds kLongestWait{250};

class Supervisor {
public:
    Supervisor(WorkerProcesses& workers, const BatchSettings& settings, const Describe& describe,
               const Failure& failure, const Deliver& deliver)
        : workers_(workers), settings_(settings), describe_(describe), failure_(failure),
          deliver_(deliver), slots_(std::min(workers.Slots(), settings.files)),
          window_(4 * std::max<std::size_t>(slots_.size(), 1)) {}

    BatchOutcome Run() {
        // Each worker gets its first file as soon as it is started, so it works while the
        // others are forked.
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            StartWorker(slot);
            AssignFiles();
        }
        while (delivered_ < settings_.files) {
            if (!stopping_ && settings_.stopRequested())
                Stop();
            if (stopping_ && (!Busy() || Clock::now() >= stopDeadline_)) {
                KillTheBusy();
                break;
            }
            AssignFiles();
            if (std::none_of(slots_.begin(), slots_.end(),
                             [](const SlotState& s) { return s.running; })) {
                FailTheRest();
                break;
            }
            for (auto& event : workers_.Wait(std::min(TimeToNextDeadline(), kLongestWait)))
                Receive(event);
            StopOverrunningWorkers();
            DeliverInOrder();
        }
        // What is done past a file that is not goes out too, in order.
        if (!deliveryFailed_)
            while (!waiting_.empty() && DeliverOne(waiting_.begin()))
                ;
        return {deliveredCount_, stopping_};
    }

private:
    bool Busy() const {
        return std::any_of(slots_.begin(), slots_.end(),
                           [](const SlotState& s) { return s.file.has_value(); });
    }

    // No more files go out; the workers end once they have reported theirs.
    void Stop() {
        stopping_ = true;
        stopDeadline_ = Clock::now() + settings_.grace;
        for (std::size_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot].running)
                workers_.Finish(slot);
    }

    // Past the grace, a worker still at its file is ended; the file is not done.
    void KillTheBusy() {
        for (std::size_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot].file) {
                workers_.Kill(slot);
                workers_.Reap(slot);
                slots_[slot] = SlotState();
            }
    }

    void StartWorker(std::size_t slot) {
        slots_[slot] = SlotState();
        std::string error;
        if (workers_.Start(slot, &error))
            slots_[slot].running = true;
        else
            startError_ = error;
    }

    void AssignFiles() {
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            SlotState& state = slots_[slot];
            if (stopping_ || !state.running || state.file ||
                (again_.empty() && (next_ >= settings_.files || next_ >= delivered_ + window_)))
                continue;
            const std::size_t file = again_.empty() ? next_ : again_.front();
            FileRequest request = describe_(file);
            request.index = file;
            // A worker that cannot take the request has ended; Wait reports it.
            if (!workers_.Send(slot, Encode(request)))
                continue;
            if (again_.empty())
                ++next_;
            else
                again_.pop_front();
            state.file = file;
            state.stage.reset();
            state.started = Clock::now();
            state.deadline = state.started + settings_.fileTimeout;
        }
    }

    std::chrono::milliseconds TimeToNextDeadline() const {
        std::optional<Clock::time_point> first;
        for (const auto& state : slots_)
            if (state.file && (!first || state.deadline < *first))
                first = state.deadline;
        if (!first)
            return std::chrono::milliseconds(1000);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first - Clock::now());
        return std::max(left, std::chrono::milliseconds(0));
    }

    void Receive(WorkerProcesses::Event& event) {
        SlotState& state = slots_[event.slot];
        state.reader.Append(event.bytes);
        while (auto frame = state.reader.Next()) {
            if (const auto* stage = std::get_if<Stage>(&*frame)) {
                state.stage = *stage;
            } else if (auto* indexed = std::get_if<IndexedReport>(&*frame);
                       indexed && state.file && indexed->index == *state.file) {
                Done(state, std::move(indexed->report));
            } else {
                Retire(event.slot, "the worker sent a report out of turn");
                return;
            }
        }
        if (state.reader.Damaged())
            Retire(event.slot, "the worker sent a damaged report");
        else if (event.ended)
            Retire(event.slot, std::nullopt);
    }

    void StopOverrunningWorkers() {
        const auto now = Clock::now();
        for (std::size_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot].file && slots_[slot].deadline <= now) {
                char limit[32];
                std::snprintf(limit, sizeof limit, "%g s",
                              std::chrono::duration<double>(settings_.fileTimeout).count());
                Retire(slot, Blame(slot) + " took longer than " + limit +
                                 " (--file-timeout) and was stopped");
            }
    }

    std::string Blame(std::size_t slot) const {
        const auto& stage = slots_[slot].stage;
        return stage ? StageName(*stage) : "the worker";
    }

    // Empties the slot, fails the file its worker had, and starts a new worker while there is
    // work left. With a reason the worker is killed first; without, it has ended by itself and
    // the way it ended is the reason.
    void Retire(std::size_t slot, const std::optional<std::string>& reason) {
        if (reason)
            workers_.Kill(slot);
        const std::string ended = workers_.Reap(slot);
        SlotState& state = slots_[slot];
        // A worker interrupted before it read its file's request ends normally: the file was
        // never begun, and goes to the next worker (once: a file that ends its worker so twice
        // fails).
        if (state.file && !reason && ended.empty() && !state.stage &&
            handedAgain_.insert(*state.file).second)
            again_.push_back(*state.file);
        else if (state.file)
            Done(state,
                 failure_(*state.file, reason.value_or(Blame(slot) + " " +
                                                       (ended.empty() ? "ended early" : ended))));
        state = SlotState();
        if ((next_ < settings_.files || !again_.empty()) && !stopping_)
            StartWorker(slot);
    }

    void Done(SlotState& state, FileReport report) {
        report.milliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - state.started).count();
        waiting_.emplace(*state.file, std::move(report));
        state.file.reset();
    }

    void FailTheRest() {
        const auto fail = [&](std::size_t file) {
            waiting_.emplace(file,
                             failure_(file, "no worker process to read it (" + startError_ + ")"));
        };
        for (const std::size_t file : again_)
            fail(file);
        again_.clear();
        for (; next_ < settings_.files; ++next_)
            fail(next_);
        DeliverInOrder();
    }

    void DeliverInOrder() {
        while (!deliveryFailed_ && !waiting_.empty() && waiting_.begin()->first == delivered_ &&
               DeliverOne(waiting_.begin()))
            ;
    }

    // False when the batch stops there.
    bool DeliverOne(std::map<std::size_t, FileReport>::iterator ready) {
        auto report = waiting_.extract(ready);
        delivered_ = report.key() + 1;
        ++deliveredCount_;
        if (deliver_(report.key(), report.mapped()))
            return true;
        deliveryFailed_ = true;
        waiting_.clear();
        if (!stopping_)
            Stop();
        return false;
    }

    WorkerProcesses& workers_;
    const BatchSettings& settings_;
    const Describe& describe_;
    const Failure& failure_;
    const Deliver& deliver_;
    std::vector<SlotState> slots_;
    const std::size_t window_;
    std::size_t next_ = 0;
    std::size_t delivered_ = 0;      // the file after the last one delivered
    std::size_t deliveredCount_ = 0; // past files not done, when the batch stopped
    std::map<std::size_t, FileReport> waiting_;
    std::deque<std::size_t> again_; // files handed out that their workers never began
    std::set<std::size_t> handedAgain_;
    std::string startError_;
    bool stopping_ = false;
    bool deliveryFailed_ = false; // nothing more is delivered

    Clock::time_point stopDeadline_;
};

} // namespace

BatchOutcome RunSupervised(WorkerProcesses& workers, const BatchSettings& settings,
                           const Describe& describe, const Failure& failure,
                           const Deliver& deliver) {
    return Supervisor(workers, settings, describe, failure, deliver).Run();
}

} // namespace vuveza::host
