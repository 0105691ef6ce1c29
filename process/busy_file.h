#pragma once
#include "win32_base.h"

// Another program holding a file open (an antivirus scanning a download that
// has just landed, a copy still being written) makes its open fail for a
// moment. The check waits that moment out on its worker thread rather than
// refusing a good installer; the decision is here, apart from the clock.

// How often a busy file is tried again, and for how long at most.
constexpr unsigned long kBusyRetryMs = 250;
constexpr unsigned long kBusyGiveUpMs = 10000;

// Whether an open failed because another program holds the file.
bool IsBusyError(DWORD error);

struct BusyStep {
    bool again = false;         // try the open once more
    unsigned long sleepMs = 0;  // after this long
};

// What to do after an open failed with error, waitedMs after the first
// failed try: a busy file is tried again every kBusyRetryMs, the last time at
// kBusyGiveUpMs; any other error, or a file still busy then, is final.
BusyStep NextBusyStep(DWORD error, unsigned long long waitedMs);

// The loop around an open: open() returns the system's error, 0 once it has
// the file; clock has NowMs() and Sleep(ms). Returns the last error and sets
// waitedMs to how long it waited for the file to be let go.
template <class Open, class Clock>
DWORD OpenWhileBusy(Open&& open, Clock& clock, unsigned long& waitedMs)
{
    waitedMs = 0;
    DWORD error = open();
    if (!IsBusyError(error))
        return error;
    const unsigned long long first = clock.NowMs();
    for (;;) {
        const unsigned long long waited = clock.NowMs() - first;
        waitedMs = static_cast<unsigned long>(waited);
        const BusyStep step = NextBusyStep(error, waited);
        if (!step.again)
            return error;
        clock.Sleep(step.sleepMs);
        error = open();
        if (!IsBusyError(error)) {
            waitedMs = static_cast<unsigned long>(clock.NowMs() - first);
            return error;
        }
    }
}

// The real clock: the tick count, and a sleep of the calling thread.
struct SystemClock {
    unsigned long long NowMs() const { return ::GetTickCount64(); }
    void Sleep(unsigned long ms) const { ::Sleep(ms); }
};
