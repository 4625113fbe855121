// How the tool and its workers end once their work is done and written.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vuveza::host {

// Ends the process with status after flushing the standard streams, without running the static
// destructors: all they would do is give back memory the process is about to lose (DCMTK's
// dictionary, the component's caches, fontconfig's configuration), a few milliseconds of every
// run. Every file the tool writes is closed before this. The leak-checked build ends normally,
// so LeakSanitizer still looks at everything.
[[noreturn]] inline void EndProcess(int status) {
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

} // namespace vuveza::host
