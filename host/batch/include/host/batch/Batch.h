// The batch supervisor: hands the files of a batch to worker processes one at a time, collects
// their reports and delivers them in input order. A worker that crashes, aborts, runs out of
// memory, sends nonsense or overruns the time for a file costs that file alone: it gets a
// report naming the stage that failed ("the DICOM reader crashed (SIGSEGV)"), the worker is
// started again, and the batch goes on. At most a small window of reports waits for its turn,
// so memory stays flat however many files there are. A batch asked to stop (an interruption)
// hands out no more files, lets the workers finish theirs and delivers every report it has.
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
// Called for file 0, 1, 2, ... in order, one call at a time, with the report's milliseconds
// set. False stops the batch there (what the file gave could not be written): nothing more is
// delivered.
using Deliver = std::function<bool(std::size_t index, FileReport& report)>;

struct BatchSettings {
    std::size_t files = 0;
    std::chrono::milliseconds fileTimeout{60000};
    // Asked as the batch goes; true stops it: no file more is handed out, the workers end once
    // their files are done, and what is done is delivered in input order, past the files not
    // done. A worker still at its file after the grace is killed and its file is not done.
    std::function<bool()> stopRequested = [] { return false; };
    std::chrono::milliseconds grace{2000};
};

struct BatchOutcome {
    std::size_t delivered = 0; // reports delivered
    bool stopped = false;      // by stopRequested or a delivery that failed
};

BatchOutcome RunSupervised(WorkerProcesses& workers, const BatchSettings& settings,
                           const Describe& describe, const Failure& failure,
                           const Deliver& deliver);

} // namespace vuveza::host
