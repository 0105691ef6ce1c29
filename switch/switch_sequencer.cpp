#include "switch_sequencer.h"

#include "switch_schedule.h"

#include <string>

namespace {

constexpr wchar_t kSettingsFileSuffix[] = L"\\Ovrillo\\TempFile_S.ini";
constexpr wchar_t kInstallerParameters[] = L"/S /D=";
constexpr wchar_t kClassicExeName[] = L"Korvane.exe";
constexpr wchar_t kOpenVerb[] = L"open";

bool Qualifies(bool running, int passes)
{
    return running && passes <= kMaxPassesHoldingBack;
}

// "<event>"<name>"": a trace line about a path or an executable name.
CString NamedLine(const wchar_t* event, const CString& name)
{
    CString line(event);
    line += L'"';
    line += name;
    line += L'"';
    return line;
}

CString EventLine(const wchar_t* event, const wchar_t* detail)
{
    CString line(event);
    line += detail;
    return line;
}

const wchar_t* ReasonText(QuitReason reason)
{
    switch (reason) {
    case QuitReason::InstallerMissing:
        return L"installer missing";
    case QuitReason::ClassicStartFailed:
        return L"classic edition start failed";
    case QuitReason::EditionRunningAgain:
        return L"edition running again";
    case QuitReason::ClassicRunning:
        return L"classic edition running";
    case QuitReason::InstallerNotTrusted:
        return L"installer not trusted";
    case QuitReason::InstallerDeclined:
        return L"installer declined";
    case QuitReason::Deadline:
        break;
    }
    return L"deadline";
}

// Appends " error <code>: <the system's text>", for a call that failed.
void AppendError(CString& line, DWORD error, SwitchPorts& ports)
{
    line += L' ';
    line += ErrorCodeText(error, ports.ErrorText(error));
}

// Appends " result <n>" as ShellExecuteW answered (never negative in
// practice, but the trace must not lie if it were), and for a failed start
// the system's error, when it gave one.
void AppendStartOutcome(CString& line, StartResult result, SwitchPorts& ports)
{
    line += L" result ";
    line += SignedDecimalString(result.code);
    if (!result.Started() && result.error != ERROR_SUCCESS)
        AppendError(line, result.error, ports);
}

void QuitSoon(QuitReason reason, SwitchState& state, SwitchPorts& ports)
{
    state.run.quitReason = reason;
    ports.Trace(EventLine(L"quitting in 500 ms: ", ReasonText(reason)));
    ports.ArmTimer(TIMER_QUIT, kSwitchPeriodMs);
}

// Without a documents folder there is no settings file to find: the bare
// suffix would name a file at the root of the current drive, which is not
// the product's.
void RemoveSettingsFile(SwitchPorts& ports)
{
    CString documents;
    if (!ports.GetDocumentsFolder(documents) || documents.IsEmpty()) {
        ports.Trace(L"settings kept: documents folder unknown");
        return;
    }
    const CString path = documents + kSettingsFileSuffix;
    if (!ports.PathExists(path)) {
        ports.Trace(NamedLine(L"settings absent: ", path));
        return;
    }
    const RemoveResult result = ports.RemoveFile(path);
    CString line = NamedLine(result.Removed() ? L"settings removed: " : L"settings not removed: ", path);
    if (!result.Removed())
        AppendError(line, result.error, ports);
    ports.Trace(line);
}

// Read before the first end, while the process still exists. The first path
// read is the one given back: a copy that turns up later may have been
// started by something else, from somewhere else.
void RememberMiniPath(const CString& miniName, SwitchState& state, SwitchPorts& ports)
{
    if (!state.run.miniPath.IsEmpty())
        return;
    CString path;
    if (!ports.ReadImagePath(miniName, path) || path.IsEmpty())
        return;
    state.run.miniPath = path;
    ports.Trace(NamedLine(L"mini edition path: ", path));
}

void EndEdition(const CString& exeName, int& passes, SwitchPorts& ports)
{
    ++passes;
    CString line = NamedLine(L"ending: ", exeName);
    line += L" pass ";
    line += DecimalString(passes);
    ports.Trace(line);
    ports.EndProcesses(exeName);
}

void JumpToEnd(SwitchState& state, SwitchPorts& ports)
{
    ports.Trace(L"jump to the end: an edition runs again while installing");
    ports.JumpBarToEnd();
    QuitSoon(QuitReason::EditionRunningAgain, state, ports);
}

// Which pass decided, when it was the second: the first looks at the
// machine's certificate stores alone, the second may also fetch what they lack.
const wchar_t* PassText(const InstallerCheckResult& result)
{
    return result.networkPass ? L" (decided by the second pass, which may fetch certificates)" : L"";
}

void RefuseInstaller(const CString& path, const InstallerCheckResult& result, SwitchState& state, SwitchPorts& ports)
{
    state.installerLaunched = true;  // never tried again
    ports.ReleaseCheckedInstaller();
    CString line = NamedLine(L"installer refused: ", path);
    line += L' ';
    line += InstallerRefusalText(result, result.error != 0 ? ports.ErrorText(result.error) : CString());
    line += PassText(result);
    ports.Trace(line);
    QuitSoon(QuitReason::InstallerNotTrusted, state, ports);
}

InstallerCheckResult RefusalFor(InstallerRefusal refusal)
{
    InstallerCheckResult result;
    result.status = InstallerCheckStatus::Refused;
    result.refusal = refusal;
    return result;
}

// Whether the check lets the installer at path start now. False when it
// must wait for the check, or is refused (which this traces and acts on).
// When it may start, verdict is the line that says why, to be traced once
// the start has returned: nothing is put between the check and the start.
// Once, for the answer that decides: how long the check or the start
// waited for another program to let the installer go.
void TraceBusyWait(const CString& path, unsigned long busyMs, SwitchPorts& ports)
{
    if (busyMs > 0) {
        ports.Trace(NamedLine(L"installer busy: ", path) + L" waited " + DecimalString(busyMs) +
                    L" ms for another program to let it go");
    }
}

bool CheckAllowsStart(const CString& path, const InstallerCheckFact& check, SwitchState& state, SwitchPorts& ports,
                      CString& verdict)
{
    const InstallerCheckResult& result = check.result;
    if (result.status == InstallerCheckStatus::Trusted || result.status == InstallerCheckStatus::Refused)
        TraceBusyWait(path, result.busyMs, ports);
    switch (result.status) {
    case InstallerCheckStatus::NotNeeded:
        verdict = L"installer not verified: this program is unsigned";
        return true;
    case InstallerCheckStatus::Pending:
        if (check.pendingMs >= kInstallerCheckTimeoutMs) {
            RefuseInstaller(path, RefusalFor(InstallerRefusal::TimedOut), state, ports);
            return false;
        }
        state.run.waitingForCheck = true;
        return false;
    case InstallerCheckStatus::NotFound:
        // The check looked before the file was there; it is there now.
        ports.CheckInstallerAgain();
        state.run.waitingForCheck = true;
        return false;
    case InstallerCheckStatus::Trusted:
        // Held since the check, so the file cannot have changed; but a link
        // or folder on the way to it could now lead elsewhere.
        if (!ports.CheckedInstallerIsAt(path)) {
            RefuseInstaller(path, RefusalFor(InstallerRefusal::ChangedAfterCheck), state, ports);
            return false;
        }
        verdict =
            NamedLine(L"installer verified: ", path) + L" signed by \"" + result.publisher + L"\"" + PassText(result);
        return true;
    case InstallerCheckStatus::Refused:
        break;
    }
    RefuseInstaller(path, result, state, ports);
    return false;
}

CString ExitCodeText(DWORD code)
{
    return CString(L" exit code ") + CodeString(code);
}

CString InstallerParameters(const SwitchNames& names)
{
    return CString(kInstallerParameters) + names.localPath;
}

// Asks the worker to start the installer. True when the start is under way
// (or has answered already): the prepare ticks stop until it answers.
bool StartInstaller(const SwitchNames& names, SwitchState& state, const InstallerCheckFact& check, long long nowMs,
                    SwitchPorts& ports)
{
    state.run.waitingForCheck = false;
    const CString path = InstallerPath(names.tempDir, names.appName);
    const DWORD attributes = ports.GetAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        state.installerLaunched = true;  // a missing installer is not tried again
        ports.Trace(NamedLine(
            attributes == INVALID_FILE_ATTRIBUTES ? L"installer missing: " : L"installer is a folder: ", path));
        QuitSoon(QuitReason::InstallerMissing, state, ports);
        return false;
    }
    CString verdict;
    if (!CheckAllowsStart(path, check, state, ports, verdict))
        return false;
    state.installerLaunched = true;
    state.run.startVerdict = verdict;
    // The deadline waits while the user answers an elevation prompt: it is
    // armed again, with what is left of it, once the start has answered.
    state.run.startPending = true;
    state.run.startRequestedMs = nowMs;
    state.run.deadlineLeftMs = nowMs < kDeadlineMs ? kDeadlineMs - nowMs : 0;
    ports.ArmTimer(TIMER_QUIT, static_cast<UINT>(state.run.deadlineLeftMs + kPromptAllowanceMs));
    InstallerStartRequest request;
    request.file = path;
    request.parameters = InstallerParameters(names);
    request.skipZoneCheck = check.result.status == InstallerCheckStatus::Trusted;
    DWORD error = 0;
    if (!ports.BeginInstallerStart(request, error)) {
        InstallerStartAnswer answer;
        answer.result = StartResult{0, error};
        OnInstallerStartAnswered(names, state, answer, nowMs, ports);
    }
    return true;
}

void WaitForClassic(SwitchState& state, SwitchPorts& ports)
{
    if (ports.IsRunning(kClassicExeName))
        QuitSoon(QuitReason::ClassicRunning, state, ports);
    else
        ports.ArmTimer(TIMER_LAUNCH, kSwitchPeriodMs);
}

// Why the mini edition that this run ended stays ended, or null when it is
// to be started again. The platform is asked only when the run failed.
const wchar_t* ReasonToLeaveMiniEnded(const SwitchNames& names, const SwitchState& state, SwitchPorts& ports)
{
    if (state.run.quitReason == QuitReason::ClassicRunning)
        return L"switch succeeded";
    if (state.run.quitReason == QuitReason::EditionRunningAgain)
        return L"edition running again";
    if (state.run.miniPath.IsEmpty())
        return L"no path read";
    // It may yet install and start the classic edition: two editions would
    // then run side by side. The same holds while the user still has its
    // elevation prompt before them.
    if (state.run.startPending)
        return L"installer still starting";
    if (ports.IsRunning(names.appName))
        return L"installer still running";
    // Back already (a watchdog, the user): a second copy is one too many.
    if (ports.IsRunning(names.miniName))
        return L"mini edition running";
    return nullptr;
}

// Once per run, as it ends: a switch that could not finish must not leave
// the user with no edition at all. The mini edition starts its own
// companions, so the gallery program is not started here.
void GiveTheMiniEditionBack(const SwitchNames& names, SwitchState& state, SwitchPorts& ports)
{
    if (state.run.restoreDecided)
        return;
    state.run.restoreDecided = true;
    if (state.miniKillCount == 0)
        return;  // nothing was taken from the user
    if (const wchar_t* reason = ReasonToLeaveMiniEnded(names, state, ports)) {
        ports.Trace(EventLine(L"mini edition not restored: ", reason));
        return;
    }
    // Started in its own folder, as the shell starts a program from its icon.
    const CString folder = FolderOfPath(state.run.miniPath);
    const StartResult result = ports.ShellOpen(kOpenVerb, state.run.miniPath, nullptr,
                                               folder.IsEmpty() ? nullptr : folder.GetString(), kShowCommand);
    CString line =
        NamedLine(result.Started() ? L"mini edition restored: " : L"mini edition restore failed: ", state.run.miniPath);
    AppendStartOutcome(line, result, ports);
    ports.Trace(line);
}

}  // namespace

CString FolderOfPath(const CString& path)
{
    const size_t slash = path.Str().find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0)
        return CString();
    std::wstring folder = path.Str().substr(0, slash);
    if (folder.back() == L':')
        folder += L'\\';  // "C:" alone would mean the drive's current folder
    return CString(std::move(folder));
}

CString InstallerPath(const CString& tempDir, const CString& appName)
{
    CString path = tempDir + L"\\" + appName;
    path.Replace(L'/', L'\\');
    return path;
}

void OnPrepareTick(const SwitchNames& names, SwitchState& state, const InstallerCheckFact& check, long long nowMs,
                   SwitchPorts& ports)
{
    ports.StopTimer(TIMER_PREPARE);
    // Nothing else starts while the installer's start waits for its answer;
    // the answer arms the ticks again.
    if (state.run.startPending)
        return;
    const bool miniRunning = ports.IsRunning(names.miniName);
    const bool galleryRunning = ports.IsRunning(names.galleryName);

    if (Qualifies(miniRunning, state.miniKillCount) || Qualifies(galleryRunning, state.galleryKillCount)) {
        if (state.installerLaunched) {
            JumpToEnd(state, ports);
            return;
        }
        state.run.waitingForCheck = false;
        // Every edition that runs is handled, also one past its own limit,
        // as long as the other one still holds the installer back.
        if (miniRunning) {
            RememberMiniPath(names.miniName, state, ports);
            RemoveSettingsFile(ports);
            EndEdition(names.miniName, state.miniKillCount, ports);
        }
        if (galleryRunning)
            EndEdition(names.galleryName, state.galleryKillCount, ports);
        ports.ArmTimer(TIMER_PREPARE, kSwitchPeriodMs);
        return;
    }

    if (!state.installerLaunched && !names.tempDir.IsEmpty() && !names.appName.IsEmpty() &&
        StartInstaller(names, state, check, nowMs, ports))
        return;
    ports.ArmTimer(TIMER_PREPARE, kSwitchPeriodMs);
}

void OnInstallerStartAnswered(const SwitchNames& names, SwitchState& state, const InstallerStartAnswer& answer,
                              long long nowMs, SwitchPorts& ports)
{
    if (!state.run.startPending)
        return;  // answered already: a second answer is nobody's
    state.run.startPending = false;
    // The deadline again, with what was left of it when the start was asked
    // for; a prompt open past its allowance has eaten into it.
    const long long pendingMs = nowMs > state.run.startRequestedMs ? nowMs - state.run.startRequestedMs : 0;
    const long long overMs = pendingMs > kPromptAllowanceMs ? pendingMs - kPromptAllowanceMs : 0;
    const long long leftMs = state.run.deadlineLeftMs > overMs ? state.run.deadlineLeftMs - overMs : 0;
    ports.ArmTimer(TIMER_QUIT, static_cast<UINT>(leftMs > kShortestTimerMs ? leftMs : kShortestTimerMs));
    // Held until the start has returned: the file started is the file checked.
    ports.ReleaseCheckedInstaller();
    const CString path = InstallerPath(names.tempDir, names.appName);
    TraceBusyWait(path, answer.busyMs, ports);
    ports.Trace(state.run.startVerdict);
    if (answer.Declined()) {
        // The user said no to the elevation prompt: nothing else is started,
        // and the mini edition comes back.
        ports.Trace(NamedLine(L"installer declined: ", path));
        QuitSoon(QuitReason::InstallerDeclined, state, ports);
        return;
    }
    // A failed start changes nothing in the course: the first launch tick
    // finds no installer running and goes on as after an installer's end.
    const CString parameters = InstallerParameters(names);
    CString line = NamedLine(answer.result.Started() ? L"installer started: " : L"installer start failed: ", path);
    line += L' ';
    line += parameters;
    AppendStartOutcome(line, answer.result, ports);
    ports.Trace(line);
    ports.ArmTimer(TIMER_LAUNCH, kSwitchPeriodMs);
    ports.ArmTimer(TIMER_PREPARE, kSwitchPeriodMs);
}

void OnInstallerCheckAnswered(const SwitchState& state, SwitchPorts& ports)
{
    if (state.run.waitingForCheck && !state.installerLaunched)
        ports.ArmTimer(TIMER_PREPARE, kShortestTimerMs);
}

void OnQuitTick(const SwitchNames& names, SwitchState& state, SwitchPorts& ports)
{
    ports.StopTimer(TIMER_QUIT);
    GiveTheMiniEditionBack(names, state, ports);
    ports.Trace(EventLine(L"quit: ", ReasonText(state.run.quitReason)));
    ports.PostQuit(0);
}

void OnLaunchTick(const SwitchNames& names, SwitchState& state, SwitchPorts& ports)
{
    ports.StopTimer(TIMER_PREPARE);
    ports.StopTimer(TIMER_LAUNCH);
    if (state.classicLaunched) {
        WaitForClassic(state, ports);
        return;
    }
    // The process that was started first: an elevated one is seen through
    // its handle whatever the process list shows. Then any of its name: an
    // installer that restarts itself elevated hands its work to a copy.
    const StartedInstallerState started = ports.StartedInstaller();
    if (started.known && !started.ended) {
        ports.ArmTimer(TIMER_LAUNCH, kSwitchPeriodMs);
        return;
    }
    if (ports.IsRunning(names.appName)) {
        if (started.known && !state.run.handedOver) {
            state.run.handedOver = true;
            ports.Trace(NamedLine(L"installer handed over: ", names.appName) + ExitCodeText(started.exitCode) +
                        L", a copy of it carries on");
        }
        ports.ArmTimer(TIMER_LAUNCH, kSwitchPeriodMs);
        return;
    }
    CString ended = NamedLine(L"installer ended: ", names.appName);
    if (started.known) {
        ended += ExitCodeText(started.exitCode);
        if (state.run.handedOver)
            ended += L", after the copy of it that carried on";
    }
    ports.Trace(ended);
    if (names.localPath.IsEmpty()) {
        WaitForClassic(state, ports);
        return;
    }
    state.classicLaunched = true;
    const CString path = names.localPath + L"\\" + kClassicExeName;
    const StartResult result = ports.ShellOpen(kOpenVerb, path, nullptr, nullptr, kShowCommand);
    // The installer installed nothing there (it failed, was declined, or
    // installed elsewhere): asking until the deadline would only keep the
    // user waiting for three minutes.
    if (!result.Started()) {
        CString line = NamedLine(L"classic start failed: ", path);
        AppendStartOutcome(line, result, ports);
        ports.Trace(line);
        QuitSoon(QuitReason::ClassicStartFailed, state, ports);
        return;
    }
    CString line = NamedLine(L"classic started: ", path);
    AppendStartOutcome(line, result, ports);
    ports.Trace(line);
    ports.ArmTimer(TIMER_LAUNCH, kSwitchPeriodMs);
}

void OnWindowClosed(SwitchState& state, SwitchPorts& ports)
{
    if (!state.run.restoreDecided && state.miniKillCount > 0)
        ports.Trace(L"mini edition not restored: window closed");
    state.run.restoreDecided = true;
    ports.Trace(L"quit: window closed");
}
