#pragma once
#include "installer_check.h"
#include "installer_trust.h"

#include <memory>

// The window's side of the installer's check: it starts the check on its
// worker thread, takes the answer when it arrives, holds the checked file
// until the installer has been started, and hands the switch the answer as
// a fact. Times are given by the caller (milliseconds of GetTickCount64), so
// that nothing here reads a clock.
class CInstallerGuard : private CNoCopy {
public:
    // How a check is started: StartInstallerCheckThread (the default), or a
    // test's stand-in that answers on a simulated clock.
    using CheckStarter = bool (*)(HWND window, UINT message, WPARAM sequence, const CString& programPath,
                                  const CString& installerPath, DWORD& error);
    explicit CInstallerGuard(CheckStarter starter = nullptr);
    // Before Begin: checks are started this way from now on.
    void StartChecksWith(CheckStarter starter) { m_starter = starter; }

    // Starts the check of installerPath for the window, which receives the
    // answer as `message` (pass it to Accept). A program that carries no
    // signature checks nothing: the fact is then NotNeeded for good and no
    // thread is started, no DLL loaded, no file opened.
    void Begin(bool programSigned, HWND window, UINT message, const CString& installerPath, unsigned long long nowMs);
    // Runs the check once more (the file was not there when it looked). The
    // time limit still counts from the first start.
    void Again();

    // Takes the answer of the check's run number `sequence`. Answers of an
    // earlier run, or after the switch stopped waiting, are dropped (and
    // their file released). True when the answer was taken.
    bool Accept(WPARAM sequence, std::unique_ptr<InstallerCheckOutcome> answer);

    InstallerCheckFact Fact(unsigned long long nowMs) const;
    // Whether path still names the file that was checked.
    bool StillAt(const wchar_t* path) const;
    // The checked file is let go: the installer has started, or will not.
    // Answers that arrive later are dropped.
    void Release();
    bool HoldsInstaller() const { return m_installer.IsOpen(); }
    // The number of the check's latest run (0: none yet).
    WPARAM Sequence() const { return m_sequence; }

private:
    void StartThread();

    CheckStarter m_starter;
    InstallerCheckResult m_result;
    CHeldFile m_installer;
    HWND m_window = nullptr;
    UINT m_message = 0;
    CString m_programPath;
    CString m_installerPath;
    WPARAM m_sequence = 0;
    unsigned long long m_startedMs = 0;
    bool m_released = false;
};
