#include "host/batch/Batch.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace vuveza::host {
namespace {

using Clock = std::chrono::steady_clock;

// What the supervisor knows of one slot's worker.
struct SlotState {
    bool running = false;
    std::optional<std::size_t> file; // the file it works on
    std::optional<Stage> stage;      // how far it got with that file
    Clock::time_point deadline;
    FrameReader reader;
};

class Supervisor {
public:
    Supervisor(WorkerProcesses& workers, const BatchSettings& settings, const Describe& describe,
               const Failure& failure, const Deliver& deliver)
        : workers_(workers), settings_(settings), describe_(describe), failure_(failure),
          deliver_(deliver), slots_(std::min(workers.Slots(), settings.files)),
          window_(4 * std::max<std::size_t>(slots_.size(), 1)) {}

    void Run() {
        // Each worker gets its first file as soon as it is started, so it works while the
        // others are forked.
        for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
            StartWorker(slot);
            AssignFiles();
        }
        while (delivered_ < settings_.files) {
            AssignFiles();
            if (std::none_of(slots_.begin(), slots_.end(),
                             [](const SlotState& s) { return s.running; })) {
                FailTheRest();
                break;
            }
            for (auto& event : workers_.Wait(TimeToNextDeadline()))
                Receive(event);
            StopOverrunningWorkers();
            DeliverInOrder();
        }
    }

private:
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
            if (!state.running || state.file || next_ >= settings_.files ||
                next_ >= delivered_ + window_)
                continue;
            FileRequest request = describe_(next_);
            request.index = next_;
            // A worker that cannot take the request has ended; Wait reports it.
            if (!workers_.Send(slot, Encode(request)))
                continue;
            state.file = next_++;
            state.stage.reset();
            state.deadline = Clock::now() + settings_.fileTimeout;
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
                waiting_.emplace(*state.file, std::move(indexed->report));
                state.file.reset();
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
        if (state.file)
            waiting_.emplace(
                *state.file,
                failure_(*state.file, reason.value_or(Blame(slot) + " " +
                                                      (ended.empty() ? "ended early" : ended))));
        state = SlotState();
        if (next_ < settings_.files)
            StartWorker(slot);
    }

    void FailTheRest() {
        for (; next_ < settings_.files; ++next_)
            waiting_.emplace(next_,
                             failure_(next_, "no worker process to read it (" + startError_ + ")"));
        DeliverInOrder();
    }

    void DeliverInOrder() {
        while (!waiting_.empty() && waiting_.begin()->first == delivered_) {
            auto ready = waiting_.extract(waiting_.begin());
            deliver_(ready.key(), ready.mapped());
            ++delivered_;
        }
    }

    WorkerProcesses& workers_;
    const BatchSettings& settings_;
    const Describe& describe_;
    const Failure& failure_;
    const Deliver& deliver_;
    std::vector<SlotState> slots_;
    const std::size_t window_;
    std::size_t next_ = 0, delivered_ = 0;
    std::map<std::size_t, FileReport> waiting_;
    std::string startError_;
};

} // namespace

void RunSupervised(WorkerProcesses& workers, const BatchSettings& settings,
                   const Describe& describe, const Failure& failure, const Deliver& deliver) {
    Supervisor(workers, settings, describe, failure, deliver).Run();
}

} // namespace vuveza::host
