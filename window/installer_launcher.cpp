/*
 * Tracks one installer start: Begin marks it pending when the worker starts, Accept takes a single
 * outcome while pending and keeps its process handle, and State polls that handle without
 * blocking.
 */
#include "installer_launcher.h"

#include "installer_start_thread.h"

CInstallerLauncher::CInstallerLauncher(Starter starter) : m_starter(starter ? starter : &StartInstallerStartThread) {}

bool CInstallerLauncher::Begin(HWND window, UINT message, const InstallerStartRequest& request, DWORD& error)
{
    m_pending = m_starter(window, message, request, error);
    return m_pending;
}

bool CInstallerLauncher::Accept(std::unique_ptr<InstallerStartOutcome> outcome, InstallerStartAnswer& answer)
{
    if (!outcome || !m_pending)
        return false;
    m_pending = false;
    answer = outcome->answer;
    m_process = std::move(outcome->process);
    return true;
}

StartedInstallerState CInstallerLauncher::State() const
{
    StartedInstallerState state;
    if (!m_process.Valid())
        return state;
    state.known = true;
    // A zero timeout only polls; any result but signalled, a failure included, reads as still
    // running.
    if (::WaitForSingleObject(m_process.Get(), 0) != WAIT_OBJECT_0)
        return state;
    state.ended = true;
    DWORD code = 0;
    if (::GetExitCodeProcess(m_process.Get(), &code))
        state.exitCode = code;
    return state;
}
