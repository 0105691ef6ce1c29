#pragma once
#include "installer_trust.h"

#include <memory>

// Runs the installer's check on one worker thread, so that hashing a large
// installer never stalls the window's ticks. The thread shares nothing with
// the window: it gets its inputs as copies and hands its whole outcome over
// in one posted message, whose arrival is the only moment the window learns
// anything from it.
//
// When done, the thread posts `message` to `window`, wParam the given
// sequence number, lParam owning the InstallerCheckOutcome (take it with
// TakeInstallerCheckOutcome). When the window is gone by then, the thread
// releases the outcome itself, and the installer with it.
//
// False when no thread could be started; error is then the system's code.
bool StartInstallerCheckThread(HWND window, UINT message, WPARAM sequence, const CString& programPath,
                               const CString& installerPath, DWORD& error);

std::unique_ptr<InstallerCheckOutcome> TakeInstallerCheckOutcome(LPARAM lParam);
