/*
 * Drives the runs of the installer check: Begin stores the window, paths and start time and starts
 * a run, Again starts another only after a NotFound answer, and Accept keeps an answer only for
 * the latest run while it is still Pending. After Release, Again and Accept do nothing.
 */
#include "installer_guard.h"

#include "installer_check_thread.h"

// A null starter falls back to the real worker thread.
CInstallerGuard::CInstallerGuard(CheckStarter starter) : m_starter(starter ? starter : &StartInstallerCheckThread) {}

void CInstallerGuard::Begin(bool programSigned, HWND window, UINT message, const CString& installerPath,
                            unsigned long long nowMs)
{
    if (!programSigned) {
        m_result.status = InstallerCheckStatus::NotNeeded;
        return;
    }
    m_window = window;
    m_message = message;
    m_programPath = ThisProgramPath();
    m_installerPath = installerPath;
    m_startedMs = nowMs;
    StartThread();
}

void CInstallerGuard::Again()
{
    if (!m_released && m_result.status == InstallerCheckStatus::NotFound)
        StartThread();
}

void CInstallerGuard::StartThread()
{
    m_result = InstallerCheckResult();
    m_result.status = InstallerCheckStatus::Pending;
    // The number is raised before the start, so answers of any earlier run fail Accept's sequence
    // test.
    ++m_sequence;
    DWORD error = 0;
    if (!m_starter(m_window, m_message, m_sequence, m_programPath, m_installerPath, error)) {
        m_result.status = InstallerCheckStatus::Refused;
        m_result.refusal = InstallerRefusal::CheckFailed;
        m_result.error = error;
    }
}

bool CInstallerGuard::Accept(WPARAM sequence, std::unique_ptr<InstallerCheckOutcome> answer)
{
    if (!answer || m_released || sequence != m_sequence || m_result.status != InstallerCheckStatus::Pending)
        return false;
    m_result = answer->result;
    m_installer = std::move(answer->installer);
    return true;
}

InstallerCheckFact CInstallerGuard::Fact(unsigned long long nowMs) const
{
    InstallerCheckFact fact;
    fact.result = m_result;
    // Pending time only counts forward; a reading at or before the start leaves pendingMs
    // untouched.
    if (m_result.status == InstallerCheckStatus::Pending && nowMs > m_startedMs)
        fact.pendingMs = static_cast<long long>(nowMs - m_startedMs);
    return fact;
}

bool CInstallerGuard::StillAt(const wchar_t* path) const
{
    return PathNamesHeldFile(m_installer, path);
}

void CInstallerGuard::Release()
{
    m_installer.Close();
    m_released = true;
}
