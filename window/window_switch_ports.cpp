/*
 * Carries out the switch's platform effects for the progress window: timers, finding and ending
 * processes, file checks and removal, shell starts, the installer's start and check, quitting and
 * tracing. Most calls hand straight to a Windows or shell function. Calls that touch the window's
 * state go through the CCustomWindow reference held from construction, such as its installer
 * launcher and guard, its creation tick and its run log. Failures come back as plain values, with
 * the last error read at the point of failure.
 */
#include "window_switch_ports.h"

#include "system_error_text.h"
#include "process_utils.h"
#include "run_log_file.h"
#include "custom_window.h"
#include "window_messages.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <vector>

void CWindowSwitchPorts::ArmTimer(UINT_PTR id, UINT periodMs)
{
    // The window works out how long the current tick has already run (zero outside OnTimer) and
    // passes that with the period to PeriodFromTickStart.
    m_window.ArmTimerFromTickStart(id, periodMs);
}

void CWindowSwitchPorts::StopTimer(UINT_PTR id)
{
    ::KillTimer(m_window.m_hWnd, id);
}

bool CWindowSwitchPorts::IsRunning(const wchar_t* exeName)
{
    return ::IsProcessRunning(exeName) != FALSE;
}

void CWindowSwitchPorts::EndProcesses(const wchar_t* exeName)
{
    std::vector<TerminationRequest> requests;
    ::KillProcessByName(exeName, &requests);
    // Each request says whether the process could be opened and, if so, whether it ended, giving
    // one trace line per process with its id.
    for (const TerminationRequest& request : requests) {
        const wchar_t* outcome = !request.opened ? L"process not opened: "
                                 : request.ended ? L"process ended: "
                                                 : L"process refused: ";
        Trace(CString(outcome) + DecimalString(request.processId));
    }
}

bool CWindowSwitchPorts::GetDocumentsFolder(CString& folder)
{
    wchar_t buffer[MAX_PATH] = L"";
    // Anything but S_OK, including S_FALSE, counts as failure and leaves folder as it was.
    if (::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK)
        return false;
    folder = buffer;
    return true;
}

bool CWindowSwitchPorts::PathExists(const wchar_t* path)
{
    return ::PathFileExistsW(path) != FALSE;
}

RemoveResult CWindowSwitchPorts::RemoveFile(const wchar_t* path)
{
    // The error is read straight after DeleteFileW fails, before any other call can replace it.
    return RemoveResult{::DeleteFileW(path) ? ERROR_SUCCESS : ::GetLastError()};
}

DWORD CWindowSwitchPorts::GetAttributes(const wchar_t* path)
{
    return ::GetFileAttributesW(path);
}

StartResult CWindowSwitchPorts::ShellOpen(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                          const wchar_t* folder, int showCommand)
{
    // Cleared first: a failure that sets no code must not report an older one.
    // The answer is a number dressed as a handle, for compatibility's sake.
    ::SetLastError(ERROR_SUCCESS);
    const StartResult result{
        reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, verb, file, parameters, folder, showCommand))};
    // Only a start that did not happen carries the thread's last error beside the returned code.
    return result.Started() ? result : StartResult{result.code, ::GetLastError()};
}

bool CWindowSwitchPorts::BeginInstallerStart(const InstallerStartRequest& request, DWORD& error)
{
    // The window handle and WM_INSTALLER_STARTED go to the launcher so that its answer can reach
    // the window as that message; on false, error holds the reason.
    return m_window.m_installerLauncher.Begin(m_window.m_hWnd, WM_INSTALLER_STARTED, request, error);
}

StartedInstallerState CWindowSwitchPorts::StartedInstaller()
{
    return m_window.m_installerLauncher.State();
}

bool CWindowSwitchPorts::ReadImagePath(const wchar_t* exeName, CString& path)
{
    std::wstring found;
    if (!::GetProcessImagePath(exeName, found))
        return false;
    // path is set only when the lookup succeeds.
    path = CString(std::move(found));
    return true;
}

void CWindowSwitchPorts::CheckInstallerAgain()
{
    m_window.m_installerGuard.Again();
}

bool CWindowSwitchPorts::CheckedInstallerIsAt(const wchar_t* path)
{
    return m_window.m_installerGuard.StillAt(path);
}

void CWindowSwitchPorts::ReleaseCheckedInstaller()
{
    m_window.m_installerGuard.Release();
}

void CWindowSwitchPorts::PostQuit(int exitCode)
{
    // Posts the quit to this thread's message loop, whose result becomes exitCode.
    AfxPostQuitMessage(exitCode);
}

void CWindowSwitchPorts::JumpBarToEnd()
{
    m_window.JumpProgressToEnd();
}

namespace {
void SendToDebugger(ULONGLONG elapsed, const CString& line)
{
    CString text(L"ClassicSwitch +");
    text += DecimalString(elapsed);
    text += L" ms: ";
    text += line;
    text += L'\n';
    ::OutputDebugStringW(text);
}
}  // namespace

void CWindowSwitchPorts::Trace(const CString& line)
{
    // Milliseconds since the window stored m_nCreationTick; the tick count is 64-bit, so it does
    // not wrap.
    const ULONGLONG elapsed = ::GetTickCount64() - m_window.m_nCreationTick;
    SendToDebugger(elapsed, line);
    if (!m_window.m_pRunLog)
        return;
    // The same time in both, so that the log and the trace can be laid side by side.
    const CString problem = WriteRunLogLine(*m_window.m_pRunLog, &elapsed, line);
    // A failed log write goes to the debugger only, so reporting it cannot loop back through
    // Trace.
    if (!problem.IsEmpty())
        SendToDebugger(elapsed, RunLogNotWrittenLine(problem));
}

CString CWindowSwitchPorts::ErrorText(DWORD error)
{
    return SystemErrorText(error);
}
