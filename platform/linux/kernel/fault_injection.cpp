// Counters and triggers of the failure sites.
#include "platform/win32.h"

#include <array>
#include <atomic>

namespace vuveza::fault {
namespace {

// Counts the calls made to each failure site and decides which of them fail. FailNth and FailFrom
// arm a site, ShouldFail counts a call and checks it, and Reset clears counts and triggers.
struct Trigger {
    std::atomic<int> calls{0};
    std::atomic<int> failAt{0}; // absolute call number that fails, 0 = none
    std::atomic<bool> fromThenOn{false};
};

std::array<Trigger, static_cast<std::size_t>(Site::Count)> triggers;

Trigger& Of(Site site) {
    return triggers[static_cast<std::size_t>(site)];
}

} // namespace

void FailNth(Site site, int n) {
    Trigger& trigger = Of(site);
    trigger.fromThenOn = false;
    // n counts from now: after 3 calls, n = 2 stores 5. Zero or less disarms the site.
    trigger.failAt = n > 0 ? trigger.calls.load() + n : 0;
}

void FailFrom(Site site, int n) {
    FailNth(site, n);
    // Must follow FailNth, which clears this flag.
    Of(site).fromThenOn = n > 0;
}

void Reset() {
    for (Trigger& trigger : triggers) {
        trigger.calls = 0;
        trigger.failAt = 0;
        trigger.fromThenOn = false;
    }
}

bool ShouldFail(Site site) {
    Trigger& trigger = Of(site);
    const int call = ++trigger.calls;
    const int failAt = trigger.failAt;
    if (failAt == 0)
        return false;
    return trigger.fromThenOn ? call >= failAt : call == failAt;
}

int CallCount(Site site) {
    return Of(site).calls;
}

} // namespace vuveza::fault
