/*
 * Connects the window's timers and worker-thread answers to the switch sequencer. A timer tick, an
 * installer answer message, a close and a jump to the end each build a short-lived WindowTimerHost
 * or CWindowSwitchPorts on this window. They pass it, with snapshots of the run's names and state,
 * to the sequencer functions, which decide what happens. The slow tick, the kill counts and the
 * launch flag live in file-level statics, the rest in window members. OnTimer records when the
 * tick began, so timers re-armed during it are timed from that point.
 */
#include "custom_window.h"

#include "installer_check_thread.h"
#include "installer_start_thread.h"
#include "switch_sequencer.h"
#include "progress_animation.h"
#include "tick_period.h"
#include "timer_dispatch.h"
#include "window_messages.h"
#include "window_switch_ports.h"

namespace {
// Program-wide state of the animation and the switch: zero at start and
// never reset (there is one window per run).
int s_nSlowTick = 0;
int s_nMiniKillCount = 0;
int s_nGalleryKillCount = 0;
bool s_bClassicLaunched = false;

// The window as its timers' ticks see it.
class WindowTimerHost : public TimerHost {
public:
    // m_ports is built on the same window, so a tick's effects reach the window that received it.
    explicit WindowTimerHost(CCustomWindow& window) : m_window(window), m_ports(window) {}
    SwitchNames Names() override { return m_window.SwitchNamesOfTheRun(); }
    SwitchState State() override { return m_window.SwitchStateOfTheRun(); }
    ProgressAnimationState Animation() override { return m_window.AnimationOfTheRun(); }
    InstallerCheckFact CheckFact() override { return m_window.m_installerGuard.Fact(::GetTickCount64()); }
    long long NowMs() override { return m_window.ElapsedMs(); }
    SwitchPorts& Ports() override { return m_ports; }
    void RedrawBar() override { m_window.RedrawProgressBar(); }

private:
    CCustomWindow& m_window;
    CWindowSwitchPorts m_ports;
};

long long PerformanceCounterNow()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}
}  // namespace

void CCustomWindow::ArmTimerFromTickStart(UINT_PTR id, UINT periodMs)
{
    long long elapsedMs = 0;
    if (m_nTickStart) {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        // Counter ticks to milliseconds, multiplying before dividing to keep precision: 30,000
        // counts at 10,000,000 per second give 3 ms.
        elapsedMs = (PerformanceCounterNow() - m_nTickStart) * 1000 / frequency.QuadPart;
    }
    ::SetTimer(m_hWnd, id, PeriodFromTickStart(periodMs, elapsedMs), nullptr);
}

void CCustomWindow::OnTimer(UINT_PTR nIDEvent)
{
    // Set only while the tick is dispatched and reset to zero afterwards, so ArmTimerFromTickStart
    // called outside a tick counts no elapsed time.
    m_nTickStart = PerformanceCounterNow();
    WindowTimerHost host(*this);
    DispatchTimerTick(nIDEvent, host);
    m_nTickStart = 0;
    Default();
}

void CCustomWindow::ArmCreationTimers()
{
    CWindowSwitchPorts ports(*this);
    ::ArmCreationTimers(ports);
}

ProgressAnimationState CCustomWindow::AnimationOfTheRun()
{
    return ProgressAnimationState{m_nProgress, m_bAnimating, m_bFinished, s_nSlowTick};
}

SwitchState CCustomWindow::SwitchStateOfTheRun()
{
    return SwitchState{m_bInstallerLaunched, s_nMiniKillCount, s_nGalleryKillCount, s_bClassicLaunched, m_switchRun};
}

SwitchNames CCustomWindow::SwitchNamesOfTheRun() const
{
    return SwitchNames{m_strTempDir, m_strAppName, m_strMiniName, m_strGalleryName, m_strLocalPath};
}

long long CCustomWindow::ElapsedMs() const
{
    return static_cast<long long>(::GetTickCount64() - m_nCreationTick);
}

LRESULT CCustomWindow::OnInstallerStarted(WPARAM, LPARAM outcome)
{
    InstallerStartAnswer answer;
    // An outcome the launcher does not accept is dropped, and the message still returns 0.
    if (m_installerLauncher.Accept(TakeInstallerStartOutcome(outcome), answer)) {
        SwitchState state = SwitchStateOfTheRun();
        CWindowSwitchPorts ports(*this);
        OnInstallerStartAnswered(SwitchNamesOfTheRun(), state, answer, ElapsedMs(), ports);
    }
    return 0;
}

void CCustomWindow::BeginInstallerCheck()
{
    m_installerGuard.Begin(ThisProgramCarriesSignature(), m_hWnd, WM_INSTALLER_CHECKED,
                           InstallerPath(m_strTempDir, m_strAppName), ::GetTickCount64());
}

LRESULT CCustomWindow::OnInstallerChecked(WPARAM sequence, LPARAM outcome)
{
    // The guard judges the outcome together with the message's sequence value; only an accepted
    // outcome reaches the sequencer.
    if (m_installerGuard.Accept(sequence, TakeInstallerCheckOutcome(outcome))) {
        const SwitchState state = SwitchStateOfTheRun();
        CWindowSwitchPorts ports(*this);
        OnInstallerCheckAnswered(state, ports);
    }
    return 0;
}

void CCustomWindow::EndSwitchOnClose()
{
    SwitchState state = SwitchStateOfTheRun();
    CWindowSwitchPorts ports(*this);
    OnWindowClosed(state, ports);
}

void CCustomWindow::JumpProgressToEnd()
{
    // Uses the same host as a timer tick, so the jump redraws the bar through RedrawProgressBar
    // like any animation step.
    WindowTimerHost host(*this);
    ::JumpBarToEnd(host);
}
