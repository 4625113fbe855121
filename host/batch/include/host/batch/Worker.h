// A worker process's side of the batch: requests in, stages and reports out, until the
// supervisor closes the stream. One worker is one process (a lone worker warms up on a second
// thread beside its first file, OverlayJob), so whatever it keeps between files (its Info
// object, its buffers) is its own.
#pragma once

#include "host/batch/Batch.h"
#include "host/batch/WorkerProcesses.h"
#include "host/batch/WorkerProtocol.h"
#include "host/batch/report/FileReport.h"

#include <functional>

namespace vuveza::host {

using FileHandler = std::function<FileReport(const FileRequest& request, const StageSink& enter)>;
// The report of the requested file that failed for reason, as the supervisor would make it.
using RequestFailure =
    std::function<FileReport(const FileRequest& request, const std::string& reason)>;

// Serves requests with handler; an exception out of it fails that file alone (reported through
// failure). Returns the worker's exit status: 0 when the supervisor went or the worker was
// interrupted, 3 when it sent something that is not a request.
int ServeFiles(ByteStream& stream, const FileHandler& handler, const RequestFailure& failure);

} // namespace vuveza::host
