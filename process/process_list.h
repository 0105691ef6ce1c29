#pragma once
#include "process_filter.h"

#include <string>
#include <vector>

// The processes of the machine as the program sees them: id, executable name
// (file name with extension, no folder) and session. Every call takes a
// fresh list; nothing is remembered between calls.

struct ListedProcess {
    DWORD processId;
    std::wstring exeName;
    SessionLookup session;
};

// Every process, with its session, read without opening any: Windows gives a
// normal program no handle on an elevated process or on another account's,
// and those are exactly the ones it must not overlook. Falls back to the
// snapshot walk when the kernel's list cannot be read. Empty only when no
// list at all could be taken (a real list always holds the caller).
std::vector<ListedProcess> ListProcesses();

// The two walks behind ListProcesses, for tests.
//
// The kernel's own list (NtQuerySystemInformation, SystemProcessInformation):
// every session is known. Empty when the call is missing or fails. The idle
// process, which has no executable, is not listed.
std::vector<ListedProcess> ListProcessesUnopened();

// A Toolhelp snapshot, each entry's session asked of sessionOf.
using SessionOfFn = SessionLookup (*)(DWORD processId);
// ProcessIdToSessionId, which needs query access to the process: unknown
// where Windows refuses it.
SessionLookup AskSessionOf(DWORD processId);
std::vector<ListedProcess> ListProcessesFromSnapshot(SessionOfFn sessionOf = AskSessionOf);

// The ids of the entries that have the name (folded with AsciiLowerCase)
// and answer the question yes, in list order. The program's own session is
// that of its own entry, unknown when the list lacks it.
std::vector<DWORD> SelectProcesses(const std::vector<ListedProcess>& list, const std::wstring& loweredName,
                                   ProcessQuestion question, DWORD ownProcessId);
