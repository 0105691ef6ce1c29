/*
 * Lists running processes, first from NtQuerySystemInformation's process list, where names and
 * sessions come without opening any process. When that list comes back empty, it falls back to a
 * toolhelp snapshot and asks each process for its session. SelectProcesses then finds this
 * program's own session in the list and keeps the entries whose name matches and that
 * ProcessAnswers accepts for the question.
 */
#include "process_list.h"

#include "exe_name_match.h"
#include "scoped_handle.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <cstddef>

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

// The documented part of the entry, as a 32-bit caller (WoW64 included) and
// a 64-bit one get it; the fields read below must sit where Windows puts them.
#ifdef _WIN64
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, ImageName) == 56, "64-bit layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) == 80, "64-bit layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, SessionId) == 100, "64-bit layout");
#else
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, ImageName) == 56, "32-bit layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) == 68, "32-bit layout");
static_assert(offsetof(SYSTEM_PROCESS_INFORMATION, SessionId) == 80, "32-bit layout");
#endif

using NtQuerySystemInformationFn = NTSTATUS(NTAPI*)(SYSTEM_INFORMATION_CLASS, PVOID, ULONG, PULONG);

// Null when ntdll is not found or does not export the function; the caller then returns an empty
// list.
NtQuerySystemInformationFn QuerySystemInformation()
{
    // ntdll is in every process from its first instruction, and is nobody's
    // to plant: asking it by module handle loads nothing.
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    FARPROC proc = ntdll ? ::GetProcAddress(ntdll, "NtQuerySystemInformation") : nullptr;
    return reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void*>(proc));
}

// The whole list, in storage aligned for its entries; empty on failure. The
// list grows between two calls when processes start, so the size asked for
// is padded and a few retries are allowed.
std::vector<ULONGLONG> ReadProcessInformation(ULONG& length)
{
    NtQuerySystemInformationFn query = QuerySystemInformation();
    if (!query)
        return {};
    ULONG size = 256 * 1024;
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::vector<ULONGLONG> buffer(size / sizeof(ULONGLONG));
        ULONG needed = 0;
        const NTSTATUS status = query(SystemProcessInformation, buffer.data(), size, &needed);
        if (NT_SUCCESS(status)) {
            // length is the size handed in, not the bytes filled; the walk below stops at the
            // entry whose NextEntryOffset is 0.
            length = size;
            return buffer;
        }
        if (status != kInfoLengthMismatch)
            return {};
        // needed may be no larger than size, and doubling still grows the buffer. Example: size
        // 262144 and needed 300000 give grown 300000, padded by 65536 to 365536, then rounded down
        // to a multiple of 8, which it already is.
        const ULONG grown = needed > size ? needed : size * 2;
        // Past 64 MiB the list is given up rather than grown without bound.
        if (grown > 64u * 1024 * 1024)
            return {};
        size = (grown + 64 * 1024) & ~static_cast<ULONG>(sizeof(ULONGLONG) - 1);
    }
    return {};
}

}  // namespace

SessionLookup AskSessionOf(DWORD processId)
{
    DWORD session = 0;
    // Fails for a process this one may not query, such as an elevated one or another account's;
    // its session is then unknown.
    if (!::ProcessIdToSessionId(processId, &session))
        return SessionLookup{false, 0};
    return SessionLookup{true, session};
}

std::vector<ListedProcess> ListProcessesUnopened()
{
    ULONG length = 0;
    const std::vector<ULONGLONG> buffer = ReadProcessInformation(length);
    std::vector<ListedProcess> list;
    if (buffer.empty())
        return list;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    size_t offset = 0;
    // An entry is read only if it fits whole inside the filled length.
    while (offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= length) {
        const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(bytes + offset);
        // Entries with no image name are skipped, but their NextEntryOffset still moves the walk
        // on.
        if (entry->ImageName.Buffer && entry->ImageName.Length > 0) {
            const DWORD id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(entry->UniqueProcessId));
            // ImageName.Length counts bytes, not characters, and the buffer need not end in a
            // null, so the string is built from an explicit count.
            list.push_back(
                ListedProcess{id, std::wstring(entry->ImageName.Buffer, entry->ImageName.Length / sizeof(wchar_t)),
                              SessionLookup{true, entry->SessionId}});
        }
        if (entry->NextEntryOffset == 0)
            break;
        offset += entry->NextEntryOffset;
    }
    return list;
}

std::vector<ListedProcess> ListProcessesFromSnapshot(SessionOfFn sessionOf)
{
    std::vector<ListedProcess> list;
    ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(PROCESSENTRY32W);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        list.push_back(ListedProcess{entry.th32ProcessID, entry.szExeFile, sessionOf(entry.th32ProcessID)});
    return list;
}

std::vector<ListedProcess> ListProcesses()
{
    std::vector<ListedProcess> list = ListProcessesUnopened();
    // An empty list, from a failed query or one with no named entry, falls back to the snapshot.
    if (list.empty())
        list = ListProcessesFromSnapshot();
    return list;
}

std::vector<DWORD> SelectProcesses(const std::vector<ListedProcess>& list, const std::wstring& loweredName,
                                   ProcessQuestion question, DWORD ownProcessId)
{
    // Stays unknown when this process is missing from the list; MayBeEnded then selects nothing,
    // while StillRunning selects every other match.
    SessionLookup ownSession{false, 0};
    for (const ListedProcess& entry : list) {
        if (entry.processId == ownProcessId) {
            ownSession = entry.session;
            break;
        }
    }
    std::vector<DWORD> selected;
    for (const ListedProcess& entry : list) {
        // The name is checked first; ProcessAnswers then drops this program itself even when its
        // name matches.
        if (ExeNameMatches(loweredName, entry.exeName.c_str()) &&
            ProcessAnswers(question, ownProcessId, ownSession, entry.processId, entry.session))
            selected.push_back(entry.processId);
    }
    return selected;
}
