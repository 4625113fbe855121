// The one reference-counting idiom of the component: an interlocked count that starts at 1.
#pragma once

#include "platform/win32.h"

namespace vuveza::com {

class RefCount {
public:
    ULONG Increment() { return static_cast<ULONG>(InterlockedIncrement(&count_)); }
    ULONG Decrement() { return static_cast<ULONG>(InterlockedDecrement(&count_)); }

private:
    LONG count_ = 1;
};

} // namespace vuveza::com
