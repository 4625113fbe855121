// The console runs the handler on a thread of its own; it only notes the event. Workers never
// take one (SpawnedWorkers ignores them there): their supervisor ends them once their files are
// done.
#include "host/batch/Interruption.h"

#include "platform/win32.h"

#include <atomic>

namespace vuveza::host {
namespace {

constexpr int kSigint = 2;
std::atomic<int> noted{0};

BOOL WINAPI Note(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    int none = 0;
    // A second one goes to the next handler, the system's, which ends the process.
    return noted.compare_exchange_strong(none, kSigint) ? TRUE : FALSE;
}

} // namespace

void CatchInterruptions() {
    SetConsoleCtrlHandler(Note, TRUE);
}

int Interruption() {
    return noted.load();
}

} // namespace vuveza::host
