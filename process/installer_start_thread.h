#pragma once
#include "installer_start.h"

// Starts the installer on one worker thread. The thread gets its inputs as
// copies and hands its whole answer over in one posted message: `message` to
// `window`, lParam owning the InstallerStartOutcome (take it with
// TakeInstallerStartOutcome). When the window is gone by then, the thread
// closes the process handle itself and says so on the debugger output.
//
// The window is the owner of the elevation prompt: without a window of its
// own a prompt may only flash in the taskbar, and this program's window has
// no taskbar button.
//
// False when no thread could be started; error is then the system's code.
bool StartInstallerStartThread(HWND window, UINT message, const InstallerStartRequest& request, DWORD& error);

std::unique_ptr<InstallerStartOutcome> TakeInstallerStartOutcome(LPARAM lParam);

// The start itself, on the calling thread, which must be free to wait: it
// returns once the user has answered an elevation prompt, and waits out a
// busy file. COM is initialised around it, as the shell asks.
InstallerStartOutcome StartInstallerNow(HWND owner, const InstallerStartRequest& request);
