// The handler only notes the signal. It is installed without SA_RESTART, so the supervisor's
// poll and a worker's wait for its next request return at once with EINTR and look.
#include "host/batch/Interruption.h"

#include <signal.h>

#include <initializer_list>

namespace vuveza::host {
namespace {

volatile sig_atomic_t noted = 0;

void Note(int signal) {
    if (noted != 0) {
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigaction(signal, &byDefault, nullptr);
        raise(signal);
        return;
    }
    noted = signal;
}

} // namespace

void CatchInterruptions() {
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

int Interruption() {
    return noted;
}

} // namespace vuveza::host
