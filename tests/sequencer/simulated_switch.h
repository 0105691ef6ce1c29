#pragma once
#include "fake_platform.h"
#include "fake_timer_queue.h"
#include "installer_launcher.h"
#include "progress_animation.h"
#include "timer_dispatch.h"
#include "installer_guard.h"
#include "switch_sequencer.h"

#include <memory>

// The progress window as far as its timers go: the state it holds, and the
// window's own schedule and dispatch of timer ticks (timer_dispatch.h) run on
// a simulated clock. A run ends when the quit message is posted, as the
// message loop does.
class SimulatedSwitch : public TimerHost {
public:
    explicit SimulatedSwitch(FakeTimerQueue::TieOrder order = FakeTimerQueue::TieOrder::LowerIdFirst);

    // Creation arms timers 1, 2 and 3; then ticks are served until the quit
    // or until limitMs.
    void Run(long long limitMs = 200000);
    // Serves ticks on from where the last run stopped, until the quit or limitMs.
    void Resume(long long limitMs);
    void Dispatch(UINT_PTR id);
    // A close request: the window is destroyed, its timers with it, and the
    // program ends.
    void Close();

    // The installer's check, run by the window's real guard with a stand-in
    // for its worker thread. Without these the program counts as unsigned
    // and nothing is checked. The check starts at 0 ms, as the window is
    // created, and answers answerMs later (kForever: never); a run of the
    // check once more answers againMs after it starts, with againAnswer.
    void SignedProgram(long long answerMs, const InstallerCheckResult& answer);
    void CheckAgainAnswers(long long againMs, const InstallerCheckResult& againAnswer);
    // The answer a check gives, as the worker would make it.
    static InstallerCheckResult Answer(InstallerCheckStatus status, InstallerRefusal refusal = InstallerRefusal::None,
                                       DWORD error = 0, const wchar_t* publisher = L"");
    // How many times the check was started.
    int CheckRuns() const { return static_cast<int>(m_checkRuns.size()); }

    CString tempDir = L"C:\\Temp";
    CString appName = L"Setup.exe";
    CString miniName = L"KorvaneMini.exe";
    CString galleryName = L"Gallery.exe";
    CString localPath = L"C:\\Korvane";

    int progress = 60;
    BOOL animating = TRUE;
    BOOL finished = FALSE;
    int slowTick = 0;
    bool installerLaunched = false;
    int miniKillCount = 0;
    int galleryKillCount = 0;
    bool classicLaunched = false;
    SwitchRun switchRun;

    FakeTimerQueue timers;
    FakePlatform platform;
    int animationRedraws = 0;

    CInstallerGuard guard;
    // The window's real side of the installer's start, with a stand-in for
    // its worker that answers startAnswerMs after it is handed the start
    // (kForever: never, as a prompt nobody answers).
    CInstallerLauncher launcher;
    long long startAnswerMs = 0;
    // How long the worker waited for a busy file, as its answer says.
    unsigned long startBusyMs = 0;
    // Delivers the worker's answer now, as its message would arrive: a
    // late answer, after the window is gone, included.
    void AnswerStart();
    // Simulated ms from the window's creation.
    long long Now() const { return timers.Now(); }

    // TimerHost: the window's dispatch reaches the simulation through these.
    SwitchNames Names() override;
    SwitchState State() override;
    ProgressAnimationState Animation() override;
    InstallerCheckFact CheckFact() override;
    long long NowMs() override { return timers.Now(); }
    SwitchPorts& Ports() override { return platform; }
    void RedrawBar() override { ++animationRedraws; }

private:
    void AnswerCheck();

    // Timer ids that stand for answers of the check's worker: one posted
    // message each, delivered at its simulated time.
    static constexpr UINT_PTR kCheckAnswerId = 100;
    static constexpr UINT_PTR kStartAnswerId = 101;
    bool m_closed = false;
    bool m_signed = false;
    long long m_answerMs = kForever;
    InstallerCheckResult m_answer;
    long long m_againMs = kForever;
    InstallerCheckResult m_againAnswer;
    // Each run of the check: its sequence number.
    std::vector<WPARAM> m_checkRuns;
};
