/*
 * Never answers yes for this program's own process; ending needs both sessions known and equal,
 * while waiting also covers any process whose session is unknown.
 */
#include "process_filter.h"

bool ProcessAnswers(ProcessQuestion question, DWORD ownProcessId, SessionLookup ownSession, DWORD entryProcessId,
                    SessionLookup entrySession)
{
    if (entryProcessId == ownProcessId)
        return false;
    const bool sameSession = ownSession.known && entrySession.known && ownSession.sessionId == entrySession.sessionId;
    if (question == ProcessQuestion::MayBeEnded)
        return sameSession;
    return sameSession || !ownSession.known || !entrySession.known;
}
