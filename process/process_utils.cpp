#include "process_utils.h"

#include "exe_name_match.h"
#include "process_list.h"
#include "scoped_handle.h"

#include <string>

namespace {

// The longest path the platform can give, in UTF-16 code units, with its end.
constexpr size_t kLongestPath = 32768;

// Calls visit(processId) for each process that has the name and answers the
// question yes, in list order, until visit returns false. Nothing is
// visited when no process list could be taken.
template <typename Visit>
void ForEachMatch(const wchar_t* name, ProcessQuestion question, Visit visit)
{
    const std::vector<ListedProcess> list = ListProcesses();
    for (DWORD processId : SelectProcesses(list, AsciiLowerCase(name), question, ::GetCurrentProcessId())) {
        if (!visit(processId))
            break;
    }
}

TerminationRequest RequestEnd(DWORD processId)
{
    ScopedHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
    if (!process.Valid())
        return TerminationRequest{processId, false, false};
    const bool ended = ::TerminateProcess(process.Get(), 0) != FALSE;
    return TerminationRequest{processId, true, ended};
}

// Limited query access is enough and is granted for more processes than full
// query access (elevated ones included).
bool ReadImagePath(DWORD processId, std::wstring& path)
{
    ScopedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Valid())
        return false;
    std::vector<wchar_t> buffer(kLongestPath);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!::QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &length) || length == 0)
        return false;
    path.assign(buffer.data(), length);
    return true;
}

}  // namespace

BOOL IsProcessRunning(const wchar_t* name)
{
    if (!name)
        return FALSE;
    bool found = false;
    ForEachMatch(name, ProcessQuestion::StillRunning, [&found](DWORD) {
        found = true;
        return false;
    });
    return found ? TRUE : FALSE;
}

BOOL KillProcessByName(const wchar_t* name, std::vector<TerminationRequest>* requests)
{
    if (!name)
        return FALSE;
    BOOL anyEnded = FALSE;
    ForEachMatch(name, ProcessQuestion::MayBeEnded, [&](DWORD processId) {
        const TerminationRequest request = RequestEnd(processId);
        if (request.ended)
            anyEnded = TRUE;
        if (requests)
            requests->push_back(request);
        return true;
    });
    return anyEnded;
}

BOOL GetProcessImagePath(const wchar_t* name, std::wstring& path)
{
    if (!name)
        return FALSE;
    bool found = false;
    // The path is used to start that program again: only a process that
    // may be ended is one whose executable is this user's to start.
    ForEachMatch(name, ProcessQuestion::MayBeEnded, [&](DWORD processId) {
        found = ReadImagePath(processId, path);
        return !found;
    });
    return found ? TRUE : FALSE;
}
