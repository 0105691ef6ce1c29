#pragma once
#include "win32_base.h"

// The window's own messages.

// The installer's check has answered: wParam is the check's sequence number,
// lParam owns its outcome (CInstallerGuard::Accept takes both).
constexpr UINT WM_INSTALLER_CHECKED = WM_APP + 1;

// The installer's start has answered: lParam owns its outcome
// (TakeInstallerStartOutcome).
constexpr UINT WM_INSTALLER_STARTED = WM_APP + 2;
