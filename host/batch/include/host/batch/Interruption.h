// SIGINT and SIGTERM (Ctrl+C and Ctrl+Break on Windows) as a batch takes them. Once caught, the
// first one is noted and the batch ends in order: the supervisor hands out no more files, lets
// the workers finish the files they hold, delivers what is done and says so; a worker that gets
// one itself (a terminal signals its whole process group, and a cluster's scheduler every
// process of a task) ends after its file. A second one ends the process as the signal does by
// default. One implementation per target in linux/ and windows/.
#pragma once

namespace vuveza::host {

// From now on, for this process and the workers it starts.
void CatchInterruptions();
// The signal noted (SIGINT 2, SIGTERM 15; Ctrl+C and Ctrl+Break count as SIGINT), 0 when none.
int Interruption();

} // namespace vuveza::host
