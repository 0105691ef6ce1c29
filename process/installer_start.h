#pragma once
#include "afxstr.h"
#include "scoped_handle.h"
#include "program_start.h"

#include <memory>

// The installer's start. An installer whose manifest asks for administrator
// rights makes the start wait for the user's answer to the elevation prompt,
// which can take minutes, so the start runs on a worker thread of its own:
// the window keeps animating, and the whole answer reaches it in one posted
// message, as the installer check's does.

// What the worker is asked to start, as copies: it shares nothing with the window.
struct InstallerStartRequest {
    CString file;
    CString parameters;
    // The installer's publisher has just been verified: Windows' check of a
    // downloaded file ("Open File - Security Warning") would only stop a
    // silent switch. An unchecked installer keeps it.
    bool skipZoneCheck = false;
};

// What the start answered.
struct InstallerStartAnswer {
    // As ShellExecuteW gives it: above 32 when started; error is the
    // system's code for a failure (ERROR_CANCELLED: the user declined the
    // elevation prompt).
    StartResult result;
    // The started process's id, 0 when the start gave no process.
    DWORD processId = 0;
    // How long the start waited for another program to let the file go.
    unsigned long busyMs = 0;

    bool Declined() const { return !result.Started() && result.error == ERROR_CANCELLED; }
};

// The answer with the started process, which the window keeps to learn
// when the installer has ended and with which code.
struct InstallerStartOutcome {
    InstallerStartAnswer answer;
    ScopedHandle process;
};

// Where the process that was started stands, as the launch tick sees it.
struct StartedInstallerState {
    bool known = false;  // a process handle came with the start
    bool ended = false;
    DWORD exitCode = 0;  // once ended
};
