#pragma once
#include "win32_base.h"

// The Windows session a process runs in, when it could be found out.
struct SessionLookup {
    bool known;
    DWORD sessionId;
};

// The two things the program asks of a process-list entry. A process that
// Windows will not let it look into (an elevated installer, another
// account's program) may still be one it has to wait for, but it must never
// end or restart something it cannot place.
enum class ProcessQuestion {
    // Must the switch still wait for it? This session's processes, and those
    // whose session cannot be told: seeing an installer as gone too early is
    // worse than waiting for a stranger.
    StillRunning,
    // May it be ended, or its executable started again? Only this session's,
    // and nothing at all while the program's own session is unknown: ending
    // another user's process is worse than leaving one.
    MayBeEnded,
};

// Neither question is ever answered yes for the program's own process (the
// mini edition's name may be given as this program's own), nor for a
// process known to run in another session: other users' sessions on the
// same machine are none of its business.
bool ProcessAnswers(ProcessQuestion question, DWORD ownProcessId, SessionLookup ownSession, DWORD entryProcessId,
                    SessionLookup entrySession);
