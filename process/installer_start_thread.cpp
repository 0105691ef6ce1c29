#include "installer_start_thread.h"

#include "busy_file.h"

#include <objbase.h>
#include "worker_thread.h"

#include <shellapi.h>

namespace {

struct StartJob {
    HWND window;
    UINT message;
    InstallerStartRequest request;
};

// One attempt. SEE_MASK_FLAG_NO_UI: the switch never shows a message of its
// own, and the shell's error boxes would be one; the elevation prompt is
// not an error box and still comes. SEE_MASK_NOASYNC: the thread ends right
// after, so the start must be complete when the call returns.
InstallerStartOutcome TryStart(HWND owner, const InstallerStartRequest& request)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    if (request.skipZoneCheck)
        info.fMask |= SEE_MASK_NOZONECHECKS;
    info.hwnd = owner;
    info.lpVerb = L"open";
    info.lpFile = request.file;
    info.lpParameters = request.parameters;
    info.nShow = 64;
    // Cleared first: a failure that sets no code must not report an older one.
    ::SetLastError(ERROR_SUCCESS);
    const BOOL started = ::ShellExecuteExW(&info);
    InstallerStartOutcome outcome;
    outcome.process = ScopedHandle(info.hProcess);
    // The answer is a number dressed as a handle, for compatibility's sake.
    const INT_PTR code = reinterpret_cast<INT_PTR>(info.hInstApp);
    if (started) {
        // Above 32 on success, as ShellExecuteW's; a shell that left it
        // unset still started the program.
        outcome.answer.result = StartResult{code > 32 ? code : 33, ERROR_SUCCESS};
        if (outcome.process.Valid())
            outcome.answer.processId = ::GetProcessId(outcome.process.Get());
        return outcome;
    }
    DWORD error = ::GetLastError();
    // Some shells answer a file held by another program with their own
    // code alone.
    if (error == ERROR_SUCCESS && code == SE_ERR_SHARE)
        error = ERROR_SHARING_VIOLATION;
    outcome.answer.result = StartResult{code > 32 || code < 0 ? 0 : code, error};
    outcome.process.Close();
    return outcome;
}

void SendToDebugger(const CString& line)
{
    ::OutputDebugStringW(CString(L"ClassicSwitch: ") + line + L"\n");
}

void RunStart(std::unique_ptr<StartJob> job)
{
    auto outcome = std::make_unique<InstallerStartOutcome>(StartInstallerNow(job->window, job->request));
    if (PostOwnedOutcome(job->window, job->message, 0, outcome))
        return;
    // The window closed while the start waited (for the prompt, or for a
    // busy file): the handle is closed here, with the outcome.
    SendToDebugger(CString(L"installer start answered after the window closed: \"") + job->request.file +
                   L"\" result " + SignedDecimalString(outcome->answer.result.code) +
                   (outcome->process.Valid() ? L"; its process handle was closed" : L""));
}

}  // namespace

InstallerStartOutcome StartInstallerNow(HWND owner, const InstallerStartRequest& request)
{
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    InstallerStartOutcome outcome;
    SystemClock clock;
    unsigned long waitedMs = 0;
    OpenWhileBusy(
        [&] {
            outcome = TryStart(owner, request);
            return outcome.answer.result.Started() ? DWORD{ERROR_SUCCESS} : outcome.answer.result.error;
        },
        clock, waitedMs);
    outcome.answer.busyMs = waitedMs;
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return outcome;
}

bool StartInstallerStartThread(HWND window, UINT message, const InstallerStartRequest& request, DWORD& error)
{
    return StartWorkerThread(std::make_unique<StartJob>(StartJob{window, message, request}), &RunStart, error);
}

std::unique_ptr<InstallerStartOutcome> TakeInstallerStartOutcome(LPARAM lParam)
{
    return TakeOwnedOutcome<InstallerStartOutcome>(lParam);
}
