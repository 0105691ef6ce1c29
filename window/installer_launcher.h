#pragma once
#include "noncopyable.h"
#include "installer_start.h"

#include <memory>

// The window's side of the installer's start: it hands the start to its
// worker, takes the answer when it arrives, and keeps the started process
// so that the switch can tell when it has ended, and with which code.
class CInstallerLauncher : private CNoCopy {
public:
    // How a start is handed over: StartInstallerStartThread (the default),
    // or a test's stand-in that answers on a simulated clock.
    using Starter = bool (*)(HWND window, UINT message, const InstallerStartRequest& request, DWORD& error);
    explicit CInstallerLauncher(Starter starter = nullptr);

    // False when the worker could not be started (error: the system's code).
    bool Begin(HWND window, UINT message, const InstallerStartRequest& request, DWORD& error);
    // Takes the worker's outcome and keeps its process; answer is what the
    // switch is told. False for an answer nobody waits for.
    bool Accept(std::unique_ptr<InstallerStartOutcome> outcome, InstallerStartAnswer& answer);
    StartedInstallerState State() const;
    bool Pending() const { return m_pending; }

private:
    Starter m_starter;
    bool m_pending = false;
    ScopedHandle m_process;
};
