// Module-wide state of the COM server: the module handle and the two lifetime counters that
// decide whether the host may unload the library.
#pragma once

#include "platform/win32.h"

namespace vuveza::com {

struct ServerState {
    HINSTANCE module = nullptr;
    LONG objectCount = 0; // live Info objects
    LONG lockCount = 0;   // LockServer(TRUE) calls not yet balanced
};

ServerState& Server();

} // namespace vuveza::com
