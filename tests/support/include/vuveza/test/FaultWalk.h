// The fault walk, after SQLite's fault simulation loop: a body runs with the nth call at one
// failure site of the platform failing, for n = 1, 2, ... until the body runs without reaching
// the nth call; once with transient faults (the nth call alone fails) and once with persistent
// ones (the nth and every later call fail). After each run a check states what must hold.
#pragma once

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace vuveza::test {

#define VUVEZA_NEED_FAULTS()                                                                       \
    if (!::vuveza::fault::Available)                                                               \
    GTEST_SKIP() << "needs the platform's fault seam"

enum class FaultPersistence { Transient, Persistent };

// One run of a walk, as its check sees it.
struct InjectedFault {
    fault::Site site;
    FaultPersistence persistence;
    int n; // the body's first call at the site that fails, from 1
    // Whether the body made its nth call. The last run of each walk reaches none: there the
    // body ran untouched and must have done its whole work.
    bool reached;

    bool Persistent() const { return persistence == FaultPersistence::Persistent; }
    // Whether the body's call number `call` (from 1) at the site was made to fail.
    bool Failed(int call) const { return Persistent() ? call >= n : call == n; }
};

struct FaultWalk {
    std::function<void()> prepare = [] {}; // before the fault is armed: its calls do not count
    std::function<void()> body;            // with the fault armed
    std::function<void(const InjectedFault&)> check; // with every site disarmed
};

inline const char* SiteName(fault::Site site) {
    static constexpr std::array<const char*, static_cast<std::size_t>(fault::Site::Count)> names = {
        "HeapCreate", "HeapAlloc", "FontCreate", "TextMeasure", "NoteCreate", "RegistryWrite"};
    return names[static_cast<std::size_t>(site)];
}

// Walks the site transiently, then persistently. A body that never reaches the site is a
// failure (the walk would prove nothing), and so is one still reaching new calls after 10,000
// faults; the walk stops at the first run that adds a failure, so one fault is reported once.
inline void WalkFaults(fault::Site site, const FaultWalk& walk) {
    constexpr int kLongestWalk = 10000;
    struct DisarmAtExit {
        ~DisarmAtExit() { fault::Reset(); }
    } disarm; // a body that raises leaves no site armed for the next test
    const bool failingBefore = testing::Test::HasFailure();
    for (FaultPersistence persistence :
         {FaultPersistence::Transient, FaultPersistence::Persistent}) {
        for (int n = 1;; ++n) {
            const InjectedFault armed{site, persistence, n, false};
            SCOPED_TRACE(testing::Message()
                         << (armed.Persistent() ? "persistent" : "transient") << " fault from call "
                         << n << " at " << SiteName(site));
            fault::Reset();
            walk.prepare();
            const int callsBefore = fault::CallCount(site);
            if (armed.Persistent())
                fault::FailFrom(site, n);
            else
                fault::FailNth(site, n);
            walk.body();
            InjectedFault run = armed;
            run.reached = fault::CallCount(site) - callsBefore >= n;
            fault::Reset();
            walk.check(run);
            if (!failingBefore && testing::Test::HasFailure())
                return;
            if (!run.reached) {
                if (n == 1)
                    ADD_FAILURE() << "the body never reaches " << SiteName(site);
                break;
            }
            if (n == kLongestWalk) {
                ADD_FAILURE() << "the body still reaches new calls at " << SiteName(site);
                return;
            }
        }
    }
}

// The message of the runtime_error a call raises, or nothing when it returns.
template <class Call> std::optional<std::string> RaisedBy(Call&& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return std::nullopt;
}

} // namespace vuveza::test
