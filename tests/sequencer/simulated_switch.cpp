#include "simulated_switch.h"

#include "timer_ids.h"
#include "progress_animation.h"

namespace {
// The runs of the check of the simulation under way, for the guard's
// stand-in starter (a plain function, as the real one is). One simulation
// runs at a time.
std::vector<WPARAM>* g_checkRuns = nullptr;

bool StartSimulatedCheck(HWND, UINT, WPARAM sequence, const CString&, const CString&, DWORD&)
{
    g_checkRuns->push_back(sequence);
    return true;
}

// The installer's start is handed to the platform stand-in, which schedules
// its answer; the launcher only needs to know that a worker took it.
bool StartSimulatedInstaller(HWND, UINT, const InstallerStartRequest&, DWORD&)
{
    return true;
}
}  // namespace

SimulatedSwitch::SimulatedSwitch(FakeTimerQueue::TieOrder order)
    : timers(order), platform(timers), guard(&StartSimulatedCheck), launcher(&StartSimulatedInstaller)
{
    platform.OnInstallerStart([this] {
        DWORD error = 0;
        launcher.Begin(nullptr, 0, platform.LastStartRequest(), error);
        if (startAnswerMs != kForever)
            timers.Arm(kStartAnswerId, startAnswerMs);
    });
    g_checkRuns = &m_checkRuns;
    platform.OnCheckAgain([this] {
        const size_t before = m_checkRuns.size();
        guard.Again();
        if (m_checkRuns.size() > before && m_againMs != kForever) {
            m_answer = m_againAnswer;
            timers.Arm(kCheckAnswerId, m_againMs);
        }
    });
    platform.OnReleaseInstaller([this] { guard.Release(); });
    platform.WhetherInstallerHeld([this] { return guard.HoldsInstaller(); });
    // As the window does it.
    platform.OnBarJump([this] { JumpBarToEnd(*this); });
}

void SimulatedSwitch::SignedProgram(long long answerMs, const InstallerCheckResult& answer)
{
    m_signed = true;
    m_answerMs = answerMs;
    m_answer = answer;
}

void SimulatedSwitch::CheckAgainAnswers(long long againMs, const InstallerCheckResult& againAnswer)
{
    m_againMs = againMs;
    m_againAnswer = againAnswer;
}

InstallerCheckResult SimulatedSwitch::Answer(InstallerCheckStatus status, InstallerRefusal refusal, DWORD error,
                                             const wchar_t* publisher)
{
    InstallerCheckResult result;
    result.status = status;
    result.refusal = refusal;
    result.error = error;
    result.publisher = publisher;
    return result;
}

// The worker's message arrives: the guard takes it, as the window's handler does.
void SimulatedSwitch::AnswerCheck()
{
    timers.Stop(kCheckAnswerId);
    auto outcome = std::make_unique<InstallerCheckOutcome>();
    outcome->result = m_answer;
    if (m_answer.status == InstallerCheckStatus::Trusted) {
        // A real file held as the worker holds the installer: the test program's own.
        DWORD error = 0;
        outcome->installer = CHeldFile::Open(ThisProgramPath(), error);
    }
    if (guard.Accept(guard.Sequence(), std::move(outcome)))
        OnInstallerCheckAnswered(State(), platform);
}

void SimulatedSwitch::Run(long long limitMs)
{
    guard.Begin(m_signed, nullptr, 0, InstallerPath(tempDir, appName), 0);
    if (m_signed && m_answerMs != kForever)
        timers.Arm(kCheckAnswerId, m_answerMs);
    ArmCreationTimers(platform);
    Resume(limitMs);
}

void SimulatedSwitch::Resume(long long limitMs)
{
    while (!platform.QuitPosted()) {
        const UINT_PTR id = timers.Next(limitMs);
        if (id == 0)
            break;
        Dispatch(id);
    }
}

SwitchState SimulatedSwitch::State()
{
    return SwitchState{installerLaunched, miniKillCount, galleryKillCount, classicLaunched, switchRun};
}

// The worker's message arrives; after a close it finds no window, and the
// outcome, process handle included, goes with it.
void SimulatedSwitch::AnswerStart()
{
    timers.Stop(kStartAnswerId);
    auto outcome = std::make_unique<InstallerStartOutcome>();
    outcome->answer = platform.CarryOutInstallerStart();
    outcome->answer.busyMs = startBusyMs;
    if (m_closed)
        return;
    InstallerStartAnswer answer;
    if (!launcher.Accept(std::move(outcome), answer))
        return;
    SwitchState state = State();
    OnInstallerStartAnswered(Names(), state, answer, timers.Now(), platform);
}

void SimulatedSwitch::Close()
{
    m_closed = true;
    for (UINT_PTR id = TIMER_PROGRESS; id <= TIMER_LAUNCH; ++id)
        timers.Stop(id);
    SwitchState state = State();
    OnWindowClosed(state, platform);
    platform.PostQuit(0);
}

void SimulatedSwitch::Dispatch(UINT_PTR id)
{
    if (id == kCheckAnswerId)
        AnswerCheck();
    else if (id == kStartAnswerId)
        AnswerStart();
    else
        DispatchTimerTick(id, *this);
}

SwitchNames SimulatedSwitch::Names()
{
    return SwitchNames{tempDir, appName, miniName, galleryName, localPath};
}

ProgressAnimationState SimulatedSwitch::Animation()
{
    return ProgressAnimationState{progress, animating, finished, slowTick};
}

InstallerCheckFact SimulatedSwitch::CheckFact()
{
    return guard.Fact(static_cast<unsigned long long>(timers.Now()));
}
