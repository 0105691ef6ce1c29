#pragma once
#include "afxstr.h"
#include "installer_check.h"
#include "installer_start.h"
#include "switch_ports.h"
#include "switch_schedule.h"

// The switch, as a polling state machine on the window's timers: close the
// mini edition and the gallery program (removing the product's settings
// file before each end of the mini edition), start the classic edition's
// installer silently, wait for it to go, start Korvane.exe from the
// installation folder, wait for it to run, and quit. Each tick tests, acts
// and arms the next tick; nothing waits. A run that cannot finish gives the
// user back the mini edition it ended, started again from where it ran.
//
// A signed ClassicSwitch.exe starts only an installer signed by its own
// publisher (installer_check.h): the check's answer reaches each prepare
// tick as a fact. While the check runs, the installer waits as it waits for
// an edition that holds it back; an installer refused is never started, and
// the run ends 500 ms later as after a missing installer.

// The command-line values the switch works with.
struct SwitchNames {
    const CString& tempDir;      // folder of the installer
    const CString& appName;      // installer file, also its process name
    const CString& miniName;     // the mini edition's executable name
    const CString& galleryName;  // the gallery program's executable name
    const CString& localPath;    // the installation folder
};

// Why the program is about to end; only the trace reads it.
enum class QuitReason {
    Deadline,
    InstallerMissing,
    ClassicStartFailed,
    EditionRunningAgain,
    ClassicRunning,
    InstallerNotTrusted,
    InstallerDeclined,
};

// What the switch keeps beyond its four program-wide flags and counts; the
// window holds it, as it holds the rest of the run's state.
struct SwitchRun {
    QuitReason quitReason = QuitReason::Deadline;
    CString miniPath;              // where the first mini edition ended ran from; empty until read
    bool restoreDecided = false;   // the run's end has settled whether the mini edition comes back
    bool waitingForCheck = false;  // the last prepare tick held the installer back for its check alone
    // The installer's start is on its worker: nothing else starts, and the
    // deadline waits, until it answers.
    bool startPending = false;
    long long startRequestedMs = 0;  // when the start was asked for, from the window's creation
    long long deadlineLeftMs = 0;    // what was left of the deadline then
    CString startVerdict;            // the check's verdict, traced once the start has returned
    bool handedOver = false;         // the started installer ended while a copy of it carried on
};

// The switch's state. None of it is ever reset.
struct SwitchState {
    bool& installerLaunched;  // the start of the installer has been attempted
    int& miniKillCount;       // passes that ended the mini edition
    int& galleryKillCount;    // passes that ended the gallery program
    bool& classicLaunched;    // Korvane.exe has been started
    SwitchRun& run;
};

// Each edition holds the installer back while its count is at most this,
// so for six passes.
constexpr int kMaxPassesHoldingBack = 5;
constexpr int kShowCommand = 64;

// nowMs: the time of the tick, from the window's creation.
void OnPrepareTick(const SwitchNames& names, SwitchState& state, const InstallerCheckFact& check, long long nowMs,
                   SwitchPorts& ports);
// The installer's start has answered (its worker's message), at nowMs.
void OnInstallerStartAnswered(const SwitchNames& names, SwitchState& state, const InstallerStartAnswer& answer,
                              long long nowMs, SwitchPorts& ports);
// The installer's check has answered. A prepare tick that was waiting for
// it alone comes again at once rather than at its next period.
void OnInstallerCheckAnswered(const SwitchState& state, SwitchPorts& ports);
// Ends the program: the deadline, or a quit armed by the switch.
void OnQuitTick(const SwitchNames& names, SwitchState& state, SwitchPorts& ports);
void OnLaunchTick(const SwitchNames& names, SwitchState& state, SwitchPorts& ports);
// A close request destroyed the window and the program ends with it. The
// system may be shutting down, so nothing is started.
void OnWindowClosed(SwitchState& state, SwitchPorts& ports);

// The installer's file: TempDir, a backslash, AppName, with every "/" made a
// backslash. Nothing is trimmed or quoted.
CString InstallerPath(const CString& tempDir, const CString& appName);

// The folder that holds a file given by its full path, without a trailing
// separator except at a drive's root ("C:\"); empty when the path names no
// folder.
CString FolderOfPath(const CString& path);
