// The installer's start on its worker, on the simulated clock: the window's
// real launcher takes the answer, a stand-in for the worker answers when the
// test says (an elevation prompt answered late, or never), and the started
// process is watched through its handle as well as by name.
#include "simulated_switch.h"
#include "timer_ids.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::wstring kInstaller = L"C:\\Temp\\Setup.exe";
const std::wstring kClassic = L"C:\\Korvane\\Korvane.exe";
const std::wstring kMiniPath = L"C:\\Mini\\KorvaneMini.exe";
const std::wstring kStartInstaller = L"start C:\\Temp\\Setup.exe | /S /D=C:\\Korvane | open 64";
const std::wstring kStartClassic = L"start C:\\Korvane\\Korvane.exe | (none) | open 64";
const std::wstring kRestoreMini = L"start C:\\Mini\\KorvaneMini.exe | (none) | open 64 | in C:\\Mini";
const std::wstring kEndMini = L"end KorvaneMini.exe";
const std::wstring kQuit = L"quit 0";

class StartOnItsWorker : public testing::Test {
protected:
    StartOnItsWorker()
    {
        run.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.OnStart(kInstaller, 0, 1200);
        run.platform.OnStart(kClassic, 0, kForever);
    }

    // The mini edition runs until the first pass ends it, from a path that
    // can be read: a run that fails then gives it back.
    void MiniEditionRuns() { run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath); }

    const std::vector<SwitchEvent>& Events() const { return run.platform.Events(); }
    const std::vector<std::wstring>& Trace() const { return run.platform.TraceLines(); }
    int Count(const std::wstring& line) const
    {
        return static_cast<int>(std::count(Trace().begin(), Trace().end(), line));
    }
    std::vector<SwitchEvent> Starts() const
    {
        std::vector<SwitchEvent> starts;
        for (const SwitchEvent& event : Events()) {
            if (event.what.rfind(L"start ", 0) == 0)
                starts.push_back(event);
        }
        return starts;
    }

    SimulatedSwitch run;
};

// An elevation prompt that the user answers late, or never: the deadline
// waits for the answer up to the prompt's allowance, then counts again with
// what was left of it when the start was asked for (179.9 s at 100 ms).
TEST_F(StartOnItsWorker, TheDeadlineWaitsForThePromptUpToItsAllowance)
{
    struct Case {
        const char* what;
        long long answerMs;  // after the start was asked for, at 100 ms
        long long quitMs;
    };
    const Case cases[] = {
        {"answered at once", 0, 180000},
        {"answered after 200 s", 200000, 200100 + 179900},
        {"answered after the allowance and 100 s more", 700000, 100 + 600000 + 179900},
        {"never answered", kForever, 100 + 600000 + 179900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch sim;
        sim.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        sim.platform.OnStart(kInstaller, 0, kForever);  // the installer never ends: only the deadline quits
        sim.startAnswerMs = c.answerMs;
        sim.Run(2000000);
        EXPECT_EQ(sim.platform.QuitMs(), c.quitMs);
        EXPECT_EQ(sim.platform.ExitCode(), 0);
        EXPECT_EQ(sim.switchRun.quitReason, QuitReason::Deadline);
    }
}

// While the prompt is open the bar goes on, no other tick acts, nothing
// else starts; once the start answers, the course is the usual one.
TEST_F(StartOnItsWorker, WhileTheStartIsPendingOnlyTheBarMoves)
{
    MiniEditionRuns();
    run.startAnswerMs = 200000;
    run.Run(150000);
    EXPECT_FALSE(run.platform.QuitPosted());
    // A closing pass at 100 ms, the start asked for at 600 ms, and nothing since.
    const std::vector<SwitchEvent> sofar{{100, kEndMini}, {600, kStartInstaller}};
    EXPECT_EQ(Events(), sofar);
    EXPECT_FALSE(run.timers.Pending(TIMER_PREPARE));
    EXPECT_FALSE(run.timers.Pending(TIMER_LAUNCH));
    EXPECT_EQ(run.progress, 95);  // the animation ran its whole course meanwhile
    EXPECT_GT(run.animationRedraws, 30);

    run.Resume(400000);
    EXPECT_EQ(Starts(), (std::vector<SwitchEvent>{{600, kStartInstaller}, {200600 + 1500, kStartClassic}}));
    EXPECT_EQ(run.platform.QuitMs(), 200600 + 2500);
    EXPECT_EQ(run.switchRun.quitReason, QuitReason::ClassicRunning);
}

// A close request while the prompt is open ends the run at once; the
// worker's answer that comes after the window has gone changes nothing and
// starts nothing, and the mini edition is not started behind the prompt.
TEST_F(StartOnItsWorker, ACloseRequestWhileThePromptIsOpenAndTheAnswerAfterIt)
{
    MiniEditionRuns();
    run.startAnswerMs = kForever;
    run.Run(30000);
    ASSERT_TRUE(run.launcher.Pending());
    run.Close();
    const std::vector<std::wstring> traceAtClose = Trace();
    const std::vector<SwitchEvent> eventsAtClose = Events();
    EXPECT_EQ(traceAtClose.back(), L"quit: window closed");
    EXPECT_EQ(std::count(traceAtClose.begin(), traceAtClose.end(), L"mini edition not restored: window closed"), 1);

    run.AnswerStart();  // the prompt is answered "yes" after all
    EXPECT_EQ(Trace(), traceAtClose);
    EXPECT_EQ(Events(), eventsAtClose);
    EXPECT_TRUE(run.launcher.Pending());  // nobody took the answer: its handle went with the message
}

// The deadline while the prompt is still open: the installer may yet run,
// so the mini edition stays ended rather than run beside a classic edition.
TEST_F(StartOnItsWorker, TheDeadlineWithThePromptOpenDoesNotGiveTheMiniEditionBack)
{
    MiniEditionRuns();
    run.startAnswerMs = kForever;
    run.Run(2000000);
    EXPECT_EQ(run.platform.QuitMs(), 600 + 600000 + 179400);
    EXPECT_EQ(Count(L"mini edition not restored: installer still starting"), 1);
    EXPECT_EQ(Starts(), (std::vector<SwitchEvent>{{600, kStartInstaller}}));
}

// The user declines the prompt: the switch ends, nothing else is started,
// and the mini edition that was ended comes back.
TEST_F(StartOnItsWorker, ADeclinedPromptEndsTheSwitchAndGivesTheMiniEditionBack)
{
    MiniEditionRuns();
    run.platform.OnStart(kClassic, 0, kForever);
    run.platform.FailStart(kInstaller, SE_ERR_ACCESSDENIED, ERROR_CANCELLED);
    run.startAnswerMs = 40000;  // the user thought about it
    run.Run();
    EXPECT_EQ(Starts(), (std::vector<SwitchEvent>{{600, kStartInstaller}, {40600 + 500, kRestoreMini}}));
    EXPECT_EQ(run.platform.QuitMs(), 40600 + 500);
    EXPECT_EQ(run.switchRun.quitReason, QuitReason::InstallerDeclined);
    const std::vector<std::wstring> tail{
        L"installer not verified: this program is unsigned",
        L"installer declined: \"C:\\Temp\\Setup.exe\"",
        L"quitting in 500 ms: installer declined",
        L"mini edition restored: \"C:\\Mini\\KorvaneMini.exe\" result 42",
        L"quit: installer declined",
    };
    ASSERT_GE(Trace().size(), tail.size());
    EXPECT_EQ(std::vector<std::wstring>(Trace().end() - static_cast<long>(tail.size()), Trace().end()), tail);
    EXPECT_FALSE(run.timers.Pending(TIMER_LAUNCH));
}

// Any other failure of the start keeps the course it always had: the first
// launch tick finds no installer and starts the classic edition.
TEST_F(StartOnItsWorker, OtherStartFailuresKeepTheCourse)
{
    struct Case {
        const char* what;
        INT_PTR code;
        DWORD error;
        bool workerFails;
        std::wstring line;
    };
    const Case cases[] = {
        {"file not found", SE_ERR_FNF, ERROR_FILE_NOT_FOUND, false,
         L"installer start failed: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 2 error 2: <text of error 2>"},
        {"busy past the wait", 0, ERROR_SHARING_VIOLATION, false,
         L"installer start failed: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 0 error 32: <text of error 32>"},
        {"no worker", 0, ERROR_NOT_ENOUGH_MEMORY, true,
         L"installer start failed: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 0 error 8: <text of error 8>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch sim;
        sim.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        sim.platform.OnStart(kClassic, 0, kForever);
        if (c.workerFails)
            sim.platform.FailStartWorker(c.error);
        else
            sim.platform.FailStart(kInstaller, c.code, c.error);
        sim.Run();
        const std::vector<std::wstring>& lines = sim.platform.TraceLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1);
        // No process came with the start: the end is told by name alone.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), L"installer ended: \"Setup.exe\""), 1);
        EXPECT_EQ(sim.platform.Events().back(), (SwitchEvent{1600, kQuit}));
        EXPECT_EQ(sim.switchRun.quitReason, QuitReason::ClassicRunning);
    }
}

// An installer that starts a copy of itself (elevated, say) and exits at
// once: the classic edition starts only after the copy has ended, and the
// trace has the started process's code and the copy's end.
TEST_F(StartOnItsWorker, AnInstallerThatHandsItsWorkToACopyIsWaitedFor)
{
    run.platform.OnStart(kInstaller, 0, 50);
    run.platform.ExitCodeOf(kInstaller, 0);
    run.platform.AddProcess(L"Setup.exe", 140, 2300, true);  // the copy
    run.Run();
    EXPECT_EQ(Starts(), (std::vector<SwitchEvent>{{100, kStartInstaller}, {2600, kStartClassic}}));
    EXPECT_EQ(Count(L"installer handed over: \"Setup.exe\" exit code 0, a copy of it carries on"), 1);
    EXPECT_EQ(Count(L"installer ended: \"Setup.exe\" exit code 0, after the copy of it that carried on"), 1);
}

// The started process's own code, whatever it is, as Windows' tools show it.
TEST_F(StartOnItsWorker, TheInstallersExitCodeIsTraced)
{
    struct Case {
        DWORD code;
        const wchar_t* line;
    };
    const Case cases[] = {
        {0, L"installer ended: \"Setup.exe\" exit code 0"},
        {3, L"installer ended: \"Setup.exe\" exit code 3"},
        {1223, L"installer ended: \"Setup.exe\" exit code 1223"},
        {0xC0000005, L"installer ended: \"Setup.exe\" exit code 0xC0000005"},
    };
    for (const Case& c : cases) {
        SimulatedSwitch sim;
        sim.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        sim.platform.OnStart(kInstaller, 0, 700);
        sim.platform.ExitCodeOf(kInstaller, c.code);
        sim.platform.OnStart(kClassic, 0, kForever);
        sim.Run();
        const std::vector<std::wstring>& lines = sim.platform.TraceLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::wstring(c.line)), 1) << c.code;
        // The course after a code that is not 0 is the usual one.
        EXPECT_EQ(sim.switchRun.quitReason, QuitReason::ClassicRunning) << c.code;
    }
}

// A file another program held: the worker waited, and the trace says so
// once, with how long, before the start's own line.
TEST_F(StartOnItsWorker, AWaitForABusyFileIsTracedOnce)
{
    run.startBusyMs = 1500;
    run.startAnswerMs = 1500;
    run.Run();
    const std::wstring busy =
        L"installer busy: \"C:\\Temp\\Setup.exe\" waited 1500 ms for another program to let it go";
    ASSERT_EQ(Count(busy), 1);
    const auto at = std::find(Trace().begin(), Trace().end(), busy);
    EXPECT_EQ(*(at + 2), L"installer started: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 42");
    EXPECT_EQ(Starts(), (std::vector<SwitchEvent>{{100, kStartInstaller}, {3100, kStartClassic}}));
}

// A verified installer starts without Windows' check of downloaded files,
// which would stop a silent switch with a question; an unchecked one keeps it.
TEST_F(StartOnItsWorker, OnlyAVerifiedInstallerSkipsTheZoneCheck)
{
    run.Run();
    EXPECT_FALSE(run.platform.LastStartRequest().skipZoneCheck);

    SimulatedSwitch signedRun;
    signedRun.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
    signedRun.SignedProgram(
        50, SimulatedSwitch::Answer(InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, L"CN=Ovrillo"));
    signedRun.Run();
    EXPECT_TRUE(signedRun.platform.LastStartRequest().skipZoneCheck);
    EXPECT_EQ(signedRun.platform.LastStartRequest().file, CString(kInstaller.c_str()));
    EXPECT_EQ(signedRun.platform.LastStartRequest().parameters, CString(L"/S /D=C:\\Korvane"));
}

// The checked file is held until the start has answered, prompt included:
// nobody can swap it while the user reads the prompt.
TEST_F(StartOnItsWorker, TheCheckedFileIsHeldUntilTheStartAnswers)
{
    run.SignedProgram(50,
                      SimulatedSwitch::Answer(InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, L"CN=Ovrillo"));
    run.startAnswerMs = 30000;
    run.Run(20000);
    EXPECT_TRUE(run.guard.HoldsInstaller());
    run.Resume(200000);
    EXPECT_FALSE(run.guard.HoldsInstaller());
    EXPECT_EQ(run.platform.Releases(), 1);
}

}  // namespace
