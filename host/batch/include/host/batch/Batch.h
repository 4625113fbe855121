// The batch supervisor: hands the files of a batch to worker processes one at a time, collects
// their reports and delivers them in input order. A worker that crashes, aborts, runs out of
// memory, sends nonsense or overruns the time for a file costs that file alone: it gets a
// report naming the stage that failed ("the DICOM reader crashed (SIGSEGV)"), the worker is
// started again, and the batch goes on. At most a small window of reports waits for its turn,
// so memory stays flat however many files there are.
#pragma once

#include "host/batch/WorkerProcesses.h"
#include "host/batch/WorkerProtocol.h"
#include "host/batch/report/FileReport.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace vuveza::host {

// The file and output of batch entry `index`.
using Describe = std::function<FileRequest(std::size_t index)>;
// The report of a file that failed for `reason` ("the DICOM reader crashed (SIGSEGV)").
using Failure = std::function<FileReport(std::size_t index, const std::string& reason)>;
// Called for file 0, 1, 2, ... in order, one call at a time.
using Deliver = std::function<void(std::size_t index, FileReport& report)>;

struct BatchSettings {
    std::size_t files = 0;
    std::chrono::milliseconds fileTimeout{60000};
};

void RunSupervised(WorkerProcesses& workers, const BatchSettings& settings,
                   const Describe& describe, const Failure& failure, const Deliver& deliver);

} // namespace vuveza::host
