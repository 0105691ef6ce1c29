/*
 * Drives the window's switch from the mini and gallery editions to the classic edition on a
 * simulated clock, and checks the events the fake platform records and the lines it traces. Each
 * test sets up a fake machine (files, processes, what each start does), calls Run or Resume, and
 * compares timestamped events such as starts, ends, removals and the quit against a fixed
 * timeline. Timers are served in due order, and ties go to the lower id unless a fixture picks arm
 * order. Passes fall every 500 ms from 100 ms, the quit comes 500 ms after the decision to quit,
 * and the deadline falls at 180000 ms. The last tests cover the path helpers FolderOfPath and
 * InstallerPath directly.
 */
#include "simulated_switch.h"
#include "timer_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Paths and the exact event strings the fake platform records; a start event reads "start path |
// arguments | show", and tests match these whole.
const std::wstring kInstaller = L"C:\\Temp\\Setup.exe";
const std::wstring kClassic = L"C:\\Korvane\\Korvane.exe";
const std::wstring kSettings = L"C:\\Users\\me\\Documents\\Ovrillo\\TempFile_S.ini";
// The installer is started with /S and /D= pointing at the local folder; the event holds the path
// unquoted.
const std::wstring kStartInstaller = L"start C:\\Temp\\Setup.exe | /S /D=C:\\Korvane | open 64";
const std::wstring kStartClassic = L"start C:\\Korvane\\Korvane.exe | (none) | open 64";
// Built from kSettings, so a change to the documents folder set in the fixtures must be made here
// as well.
const std::wstring kRemoveSettings = L"remove " + kSettings;
const std::wstring kEndMini = L"end KorvaneMini.exe";
const std::wstring kEndGallery = L"end Gallery.exe";
const std::wstring kQuit = L"quit 0";

// Each wide character is narrowed to a char, so only ASCII text prints as written; it is used only
// to make a gtest failure message readable.
std::string AsciiOf(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A machine where the installer exists and runs for 1.2 s, Korvane.exe runs
// as soon as it is started, and the settings file exists.
class SwitchRun : public testing::Test {
protected:
    // Default setup: the documents folder is known, the installer file exists and starts at once
    // and lives 1200 ms, and the classic executable starts at once and never ends. For example,
    // started at 100 ms, the installer ends at 1300 ms. The launch ticks at 600 and 1100 see it
    // alive, the one at 1600 starts the classic edition, the tick at 2100 sees it running, and the
    // quit falls at 2600.
    explicit SwitchRun(FakeTimerQueue::TieOrder order = FakeTimerQueue::TieOrder::LowerIdFirst) : run(order)
    {
        run.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.OnStart(kInstaller, 0, 1200);
        run.platform.OnStart(kClassic, 0, kForever);
    }

    // The recorded events in order, each paired with the simulated ms at which it happened.
    const std::vector<SwitchEvent>& Events() const { return run.platform.Events(); }
    // True when any trace line equals the given text exactly; order and repeats are ignored.
    bool Traced(const std::wstring& line) const
    {
        const std::vector<std::wstring>& lines = run.platform.TraceLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    SimulatedSwitch run;
};

// Same machine, but timers due at the same ms are served in the order they were armed rather than
// by lower id.
class SwitchRunWithArmOrderTies : public SwitchRun {
protected:
    SwitchRunWithArmOrderTies() : SwitchRun(FakeTimerQueue::TieOrder::EarlierArmedFirst) {}
};

// The settings file exists but no mini edition runs, so it must be neither looked up nor removed;
// PathsAsked stays empty.
TEST_F(SwitchRun, NothingRunningStartsTheInstallerAt100)
{
    run.platform.AddFile(kSettings, FILE_ATTRIBUTE_ARCHIVE);
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kStartInstaller}, {1600, kStartClassic}, {2600, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(run.platform.ExitCode(), 0);
    EXPECT_TRUE(run.platform.PathsAsked().empty());  // the settings file is not touched
    EXPECT_TRUE(run.platform.FileExists(kSettings));
    // The pass timer must not keep running once the installer is launched, and the launch timer
    // must be gone once the classic edition is seen running.
    EXPECT_FALSE(run.timers.Pending(TIMER_PREPARE));  // stopped for good by the first launch tick
    EXPECT_FALSE(run.timers.Pending(TIMER_LAUNCH));
    const std::vector<std::wstring> trace{
        L"installer not verified: this program is unsigned",
        L"installer started: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 42",
        L"installer ended: \"Setup.exe\" exit code 0",
        L"classic started: \"C:\\Korvane\\Korvane.exe\" result 42",
        L"quitting in 500 ms: classic edition running",
        L"quit: classic edition running",
    };
    // The whole trace is compared in order; the unsigned line comes first because no SignedProgram
    // call was made.
    EXPECT_EQ(run.platform.TraceLines(), trace);
}

// The mini edition cannot be ended (fourth argument false), so each pass tries again. Passes at
// 100, 600, …, 2600 make six, and the installer starts on the seventh pass at 3100 ms.
TEST_F(SwitchRun, UnendingMiniEditionHoldsTheInstallerBackForSixPasses)
{
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, false);
    // The third argument makes the settings file come back after each removal, so a removal shows
    // up in every pass.
    run.platform.AddFile(kSettings, FILE_ATTRIBUTE_ARCHIVE, true);  // written again while it runs
    run.Run();
    std::vector<SwitchEvent> expected;
    // Six passes: t = 100, 600, 1100, 1600, 2100, 2600.
    for (long long t = 100; t <= 2600; t += 500) {
        expected.push_back({t, kRemoveSettings});  // before each end, never after
        expected.push_back({t, kEndMini});
    }
    // Start 3100, classic edition 3100 + 1500 = 4600 (three launch ticks see the 1200 ms
    // installer), quit 500 ms after the 5100 tick sees it running.
    expected.push_back({3100, kStartInstaller});
    expected.push_back({4600, kStartClassic});
    expected.push_back({5600, kQuit});
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(run.miniKillCount, 6);
    EXPECT_EQ(run.galleryKillCount, 0);
    EXPECT_TRUE(Traced(L"ending: \"KorvaneMini.exe\" pass 6"));
    EXPECT_TRUE(Traced(L"settings removed: \"" + kSettings + L"\""));
}

// Both editions count against one budget of six passes, not six each; in each pass the mini
// edition is ended before the gallery program.
TEST_F(SwitchRun, EditionsUnendingTogetherShareTheirSixPasses)
{
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, false);
    run.platform.AddProcess(L"Gallery.exe", 0, kForever, false);
    run.Run();
    std::vector<SwitchEvent> expected;
    for (long long t = 100; t <= 2600; t += 500)
        expected.insert(expected.end(), {{t, kEndMini}, {t, kEndGallery}});  // no settings file here
    expected.insert(expected.end(), {{3100, kStartInstaller}, {4600, kStartClassic}, {5600, kQuit}});
    EXPECT_EQ(Events(), expected);
    // No settings file was added, so the trace reports it absent rather than removed.
    EXPECT_TRUE(Traced(L"settings absent: \"" + kSettings + L"\""));
}

// The longest hold-up: the gallery program starts only when the mini
// edition has used its passes. A mini edition past its limit is still ended,
// with its settings file, in every pass the gallery program holds.
TEST_F(SwitchRun, EditionsUnendingOneAfterTheOtherHoldTheInstallerUntil6100)
{
    // The gallery program appears at 2700, just after the mini edition's sixth pass at 2600. Its
    // own six passes run 3100 to 5600, and the installer waits until 6100.
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, false);
    run.platform.AddProcess(L"Gallery.exe", 2700, kForever, false);
    run.platform.AddFile(kSettings, FILE_ATTRIBUTE_ARCHIVE, true);
    run.Run();
    std::vector<SwitchEvent> expected;
    // Twelve passes, 100 to 5600, each removing the settings and ending the mini edition; the
    // gallery program is ended only from 3100 on, six times.
    for (long long t = 100; t <= 5600; t += 500) {
        expected.insert(expected.end(), {{t, kRemoveSettings}, {t, kEndMini}});
        if (t >= 3100)
            expected.push_back({t, kEndGallery});
    }
    expected.insert(expected.end(), {{6100, kStartInstaller}, {7600, kStartClassic}, {8600, kQuit}});
    EXPECT_EQ(Events(), expected);
    // 12 mini ends over passes 100..5600 and 6 gallery ends over 3100..5600 confirm the mini
    // edition is still ended after its own six passes ran out.
    EXPECT_EQ(run.miniKillCount, 12);
    EXPECT_EQ(run.galleryKillCount, 6);
}

// Editions that end when asked are gone by the next pass. The first pass at 100 ends them, and the
// installer starts at 600.
TEST_F(SwitchRun, EndedEditionsLetTheInstallerStartOnTheNextPass)
{
    struct Case {
        const char* what;
        bool mini, gallery;
        std::vector<SwitchEvent> expected;
    };
    // The settings file is removed only when the mini edition was ended; ending the gallery
    // program alone leaves it in place.
    const std::vector<Case> cases{
        {"mini edition", true, false, {{100, kRemoveSettings}, {100, kEndMini}, {600, kStartInstaller}}},
        {"gallery only: settings untouched", false, true, {{100, kEndGallery}, {600, kStartInstaller}}},
        {"both", true, true, {{100, kRemoveSettings}, {100, kEndMini}, {100, kEndGallery}, {600, kStartInstaller}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh SimulatedSwitch per case, not the fixture's run, so cases do not share timers or
        // platform state.
        SimulatedSwitch one;
        one.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        one.platform.AddFile(kSettings, FILE_ATTRIBUTE_ARCHIVE);
        one.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        if (c.mini)
            one.platform.AddProcess(L"korvanemini.EXE", 0, kForever, true);  // ASCII case folded
        if (c.gallery)
            one.platform.AddProcess(L"Gallery.exe", 0, kForever, true);
        // Only the first second is run, enough to see the 600 ms start.
        one.Run(1000);
        EXPECT_EQ(one.platform.Events(), c.expected);
        EXPECT_EQ(one.platform.FileExists(kSettings), !c.mini);
        if (!c.mini) {
            EXPECT_TRUE(one.platform.PathsAsked().empty());
        }
    }
}

// With no usable installer file, the decision is made at the first launch attempt at 100 ms, and
// the quit follows 500 ms later at 600.
TEST_F(SwitchRun, MissingInstallerOrAFolderEndsTheRun500msLater)
{
    struct Case {
        const char* what;
        // Attributes are passed to AddFile only when non-zero, so 0 leaves no entry at the path at
        // all.
        DWORD attributes;  // 0: nothing there
        const wchar_t* traced;
    };
    const Case cases[] = {
        {"missing", 0, L"installer missing: \"C:\\Temp\\Setup.exe\""},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, L"installer is a folder: \"C:\\Temp\\Setup.exe\""},
        {"read-only folder", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY,
         L"installer is a folder: \"C:\\Temp\\Setup.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch one;
        one.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        if (c.attributes)
            one.platform.AddFile(kInstaller, c.attributes);
        one.Run();
        const std::vector<SwitchEvent> expected{{600, kQuit}};
        EXPECT_EQ(one.platform.Events(), expected);
        // The flag is set even though nothing was started, so the attempt is made once and is not
        // repeated on later ticks.
        EXPECT_TRUE(one.installerLaunched);  // never tried again
        const std::vector<std::wstring>& lines = one.platform.TraceLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.traced), lines.end());
        // The quit reason is always the last trace line.
        EXPECT_EQ(lines.back(), L"quit: installer missing");
    }
}

// The trace says what the system answered to each start and removal, and
// never claims one that failed; the course of the switch stays as it is.
TEST(SwitchAnswers, FailuresAreTracedWithTheirErrorsAndChangeNothingInTheCourse)
{
    struct Case {
        const char* what;
        // An empty function leaves every start and removal succeeding.
        std::function<void(FakePlatform&)> fail;  // null: nothing fails
        const wchar_t* traced;                    // the line that tells the answer
        // Checked as a prefix: no trace line may begin with this text.
        const wchar_t* neverTraced;               // the claim it must not make
        std::vector<SwitchEvent> expected;
    };
    const std::wstring removal = L"remove " + kSettings;
    const std::vector<Case> cases{
        {"all succeeds",
         nullptr,
         L"settings removed: \"C:\\Users\\me\\Documents\\Ovrillo\\TempFile_S.ini\"",
         L"settings not removed: ",
         {{100, removal}, {100, kEndMini}, {600, kStartInstaller}, {2100, kStartClassic}, {3100, kQuit}}},
        {"settings file cannot be removed",
         [](FakePlatform& p) { p.FailRemoval(kSettings, ERROR_SHARING_VIOLATION); },
         L"settings not removed: \"C:\\Users\\me\\Documents\\Ovrillo\\TempFile_S.ini\" error 32: <text of error 32>",
         L"settings removed: ",
         {{100, removal}, {100, kEndMini}, {600, kStartInstaller}, {2100, kStartClassic}, {3100, kQuit}}},
        // No installer process comes, so the first launch tick goes on to
        // Korvane.exe, as after an installer that ended at once.
        {"installer cannot be started",
         [](FakePlatform& p) { p.FailStart(kInstaller, 11, ERROR_BAD_EXE_FORMAT); },
         L"installer start failed: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 11 error 193: <text of error "
         L"193>",
         L"installer started: ",
         {{100, removal}, {100, kEndMini}, {600, kStartInstaller}, {1100, kStartClassic}, {2100, kQuit}}},
        {"a failed start with no system error code",
         [](FakePlatform& p) { p.FailStart(kInstaller, 31, 0); },
         L"installer start failed: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 31",
         L"installer started: ",
         {{100, removal}, {100, kEndMini}, {600, kStartInstaller}, {1100, kStartClassic}, {2100, kQuit}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch run;
        run.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        run.platform.AddFile(kSettings, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true);
        run.platform.OnStart(kInstaller, 0, 1200);
        run.platform.OnStart(kClassic, 0, kForever);
        // The failure is installed after the OnStart calls, so it overrides the successful start
        // set up just before.
        if (c.fail)
            c.fail(run.platform);
        run.Run();
        EXPECT_EQ(run.platform.Events(), c.expected);
        EXPECT_EQ(run.platform.ExitCode(), 0);
        const std::vector<std::wstring>& lines = run.platform.TraceLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.traced), lines.end());
        for (const std::wstring& line : lines)
            EXPECT_NE(line.rfind(c.neverTraced, 0), 0u) << "claimed: " << AsciiOf(line);
        EXPECT_EQ(lines.back(), L"quit: classic edition running");
    }
}

// Timer 2 falls due with timer 4 at 600 ms and is served first: it finds the
// mini edition back while the installer runs and gives up.
TEST_F(SwitchRun, EditionBackWhileInstallingJumpsToTheEnd)
{
    // The mini edition appears at 300, after the first pass at 100 found nothing and started the
    // installer. The pass timer and the launch timer both fall due at 600; with lower-id-first
    // ties the pass is served first and sees it.
    run.platform.AddProcess(L"KorvaneMini.exe", 300, kForever, true);
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kStartInstaller}, {600, L"bar to the end"}, {1100, kQuit}};
    EXPECT_EQ(Events(), expected);  // nothing ended, no settings touched
    // The jump sets progress to 100, stops the animation, marks it finished and kills the progress
    // timer, so no redraw follows.
    EXPECT_EQ(run.progress, 100);
    EXPECT_FALSE(run.animating);
    EXPECT_TRUE(run.finished);
    EXPECT_FALSE(run.timers.Pending(TIMER_PROGRESS));
    EXPECT_EQ(run.animationRedraws, 13);  // ticks at 50..600 and the jump's own; none after it
    EXPECT_EQ(run.miniKillCount, 0);
    // Jump at 600, quit armed 500 ms later.
    EXPECT_EQ(run.platform.QuitMs(), 1100);
    EXPECT_EQ(run.platform.TraceLines().back(), L"quit: edition running again");
}

// With the installer missing, timer 2 still ticks until the quit; an
// edition that turns up then takes the jump, which arms the quit afresh.
TEST_F(SwitchRun, EditionBackAfterAMissingInstallerPostponesTheQuit)
{
    // No installer file is added, so the first pass reports it missing and arms a quit for 600.
    // The mini edition appears at 300, and the 600 pass jumps to the end, which arms the quit
    // again for 1100.
    SimulatedSwitch one;
    one.platform.AddProcess(L"KorvaneMini.exe", 300, kForever, true);
    one.Run();
    const std::vector<SwitchEvent> expected{{600, L"bar to the end"}, {1100, kQuit}};
    EXPECT_EQ(one.platform.Events(), expected);
    EXPECT_EQ(one.progress, 100);
    EXPECT_EQ(one.platform.TraceLines().back(), L"quit: edition running again");
}

// Start-up never lets an empty name through; should one come, nothing is
// started and timer 2 goes on ticking until the deadline.
TEST_F(SwitchRun, EmptyInstallerNameStartsNothing)
{
    // which == 0 empties tempDir, which == 1 empties appName; each case gets a fresh simulation.
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "TempDir empty" : "AppName empty");
        SimulatedSwitch one;
        // Files are placed where an empty part would point, so nothing could be started only if
        // the empty name itself is refused.
        one.platform.AddFile(L"\\Setup.exe", FILE_ATTRIBUTE_ARCHIVE);  // what an empty TempDir would name
        one.platform.AddFile(L"C:\\Temp\\", FILE_ATTRIBUTE_DIRECTORY);
        (which == 0 ? one.tempDir : one.appName) = L"";
        // Runs up to 1 ms before the 180000 ms deadline, so the deadline's quit has not fired and
        // its timer is still pending.
        one.Run(179999);
        EXPECT_TRUE(one.platform.Events().empty());
        EXPECT_FALSE(one.installerLaunched);
        // The pass timer keeps its 500 ms period and the launch timer is never armed, so the run
        // waits only on the deadline.
        EXPECT_EQ(one.timers.PeriodOf(TIMER_PREPARE), 500);
        EXPECT_FALSE(one.timers.Pending(TIMER_LAUNCH));
        EXPECT_EQ(one.timers.DueOf(TIMER_QUIT), 180000);
    }
}

// When timer 4 is served first it stops timer 2, and a returning edition is
// never seen again: the run goes on to the classic edition.
TEST_F(SwitchRunWithArmOrderTies, EditionBackWhileInstallingIsNotSeenWhenTheLaunchTickComesFirst)
{
    // Same machine as EditionBackWhileInstallingJumpsToTheEnd; only the tie order differs, and the
    // course changes with it.
    run.platform.AddProcess(L"KorvaneMini.exe", 300, kForever, true);
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kStartInstaller}, {1600, kStartClassic}, {2600, kQuit}};
    EXPECT_EQ(Events(), expected);
    // No jump happened, and the mini edition is left running through the classic start.
    EXPECT_NE(run.progress, 100);
    EXPECT_TRUE(run.platform.IsAlive(L"KorvaneMini.exe"));
}

// With nothing to end no tie matters, so arm order gives the same timeline as the default fixture.
TEST_F(SwitchRunWithArmOrderTies, NothingRunningGivesTheSameCourse)
{
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kStartInstaller}, {1600, kStartClassic}, {2600, kQuit}};
    EXPECT_EQ(Events(), expected);
}

TEST_F(SwitchRun, ClassicEditionAlreadyRunningIsStartedAllTheSame)
{
    // A running classic edition neither cuts short nor changes the switch; it is still started
    // after the installer ends.
    run.platform.AddProcess(L"Korvane.exe", 0, kForever, true);
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kStartInstaller}, {1600, kStartClassic}, {2600, kQuit}};
    EXPECT_EQ(Events(), expected);
}

// An installer name with a folder part never matches a process name; the
// process that the start gave is waited for all the same, through its
// handle, and the classic edition starts only once it has ended.
TEST_F(SwitchRun, InstallerNameWithAFolderPart)
{
    // Forward slashes in both parts are turned into backslashes, and tempDir's trailing separator
    // is kept, giving the doubled backslash in path.
    run.tempDir = L"C:/Temp/";
    run.appName = L"Sub/Setup.exe";
    const std::wstring path = L"C:\\Temp\\\\Sub\\Setup.exe";  // the doubled separator is passed on
    run.platform.AddFile(path, FILE_ATTRIBUTE_ARCHIVE);
    run.platform.OnStart(path, 0, 1200);
    run.Run();
    const std::vector<SwitchEvent> expected{
        {100, L"start " + path + L" | /S /D=C:\\Korvane | open 64"}, {1600, kStartClassic}, {2600, kQuit}};
    EXPECT_EQ(Events(), expected);
}

// Each stall lasts past the 180000 ms deadline, where the run quits on its own; Run is given
// 400000 so the limit is not what stops it.
TEST_F(SwitchRun, StallsEndAtTheDeadline)
{
    struct Case {
        const char* what;
        long long installerRunsMs;
        long long classicDelayMs;
        std::vector<SwitchEvent> expected;
    };
    const std::vector<Case> cases{
        {"installer outlives the deadline", kForever, 0, {{100, kStartInstaller}, {180000, kQuit}}},
        {"Korvane.exe never appears", 1200, kForever, {{100, kStartInstaller}, {1600, kStartClassic}, {180000, kQuit}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch one;
        one.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        one.platform.OnStart(kInstaller, 0, c.installerRunsMs);
        one.platform.OnStart(kClassic, c.classicDelayMs, kForever);
        one.Run(400000);
        EXPECT_EQ(one.platform.Events(), c.expected);
        EXPECT_EQ(one.platform.TraceLines().back(), L"quit: deadline");
        // Progress starts at 60 and stops at 95 when the animation is left to run without a jump.
        EXPECT_EQ(one.progress, 95);  // the animation ran its course meanwhile
    }
}

// Without the documents folder the settings file cannot be found; the bare
// suffix would name a file at the root of the current drive, which must stay.
TEST_F(SwitchRun, UnknownDocumentsFolderRemovesNothingButStillEndsTheMiniEdition)
{
    // A null folder and an empty one must be handled alike.
    const wchar_t* folders[] = {nullptr, L""};
    for (const wchar_t* folder : folders) {
        SCOPED_TRACE(folder ? "empty folder" : "no folder");
        SimulatedSwitch one;
        one.platform.SetDocumentsFolder(folder);
        // A file at the path the bare suffix would name; the test checks that it survives.
        one.platform.AddFile(L"\\Ovrillo\\TempFile_S.ini", FILE_ATTRIBUTE_ARCHIVE);
        one.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        one.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true);
        one.Run(1000);
        // The mini edition is still ended at 100 and the installer starts at 600; only the removal
        // is skipped.
        const std::vector<SwitchEvent> expected{{100, kEndMini}, {600, kStartInstaller}};
        EXPECT_EQ(one.platform.Events(), expected);
        EXPECT_TRUE(one.platform.PathsAsked().empty());
        EXPECT_TRUE(one.platform.FileExists(L"\\Ovrillo\\TempFile_S.ini"));
        // The kept-settings line is traced before anything else, including the signature line.
        EXPECT_EQ(one.platform.TraceLines().front(), L"settings kept: documents folder unknown");
    }
}

// A run that cannot finish gives the user back the mini edition it ended,
// started again from where it ran, as it quits; every other end leaves it
// ended and says why.
const std::wstring kMiniPath = L"C:\\Program Files\\Korvane Mini\\KorvaneMini.exe";
// The restart runs the recorded image path in its own folder; the trailing "in" part carries the
// working folder.
const std::wstring kRestartMini = L"start " + kMiniPath + L" | (none) | open 64 | in C:\\Program Files\\Korvane Mini";
// The path of the ended mini edition must be traced exactly once per run.
const std::wstring kMiniPathTraced = L"mini edition path: \"" + kMiniPath + L"\"";
const std::wstring kRestored = L"mini edition restored: \"" + kMiniPath + L"\" result 42";

// One row per way a run can end after the mini edition was ended at 100 ms. expected holds only
// the events after that end, and decision is the trace line just before the quit line.
struct GiveBackCase {
    const char* what;
    std::function<void(SimulatedSwitch&)> arrange;  // beyond a running mini edition, ended at 100 ms
    std::vector<SwitchEvent> expected;              // after the mini edition's end
    std::wstring decision;                          // the restore line, just before the quit line
    std::wstring quit;
};

// Installs an installer file that starts at once and lives ms milliseconds.
void InstallerRunsFor(SimulatedSwitch& run, long long ms)
{
    run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
    run.platform.OnStart(kInstaller, 0, ms);
}

TEST(GiveTheMiniEditionBack, EachEndOfARunThatEndedTheMiniEdition)
{
    // In each case the mini edition is ended at 100 and the installer is tried at 600, so every
    // time below is counted from those two events.
    const std::vector<GiveBackCase> cases{
        {"installer missing: restored as the run quits, 500 ms later",
         [](SimulatedSwitch&) {},
         {{1100, kRestartMini}, {1100, kQuit}},
         kRestored,
         L"quit: installer missing"},
        {"Korvane.exe cannot be started: the run quits 500 ms later, restored",
         [](SimulatedSwitch& run) {
             // The installer ends at 1800, and the 2100 launch tick tries the classic edition,
             // which fails. The restore and the quit come together 500 ms later at 2600.
             InstallerRunsFor(run, 1200);
             run.platform.FailStart(kClassic, 2, ERROR_FILE_NOT_FOUND);
         },
         {{600, kStartInstaller}, {2100, kStartClassic}, {2600, kRestartMini}, {2600, kQuit}},
         kRestored,
         L"quit: classic edition start failed"},
        {"Korvane.exe never runs: restored at the deadline",
         [](SimulatedSwitch& run) {
             InstallerRunsFor(run, 1200);
             run.platform.OnStart(kClassic, kForever, kForever);
         },
         {{600, kStartInstaller}, {2100, kStartClassic}, {180000, kRestartMini}, {180000, kQuit}},
         kRestored,
         L"quit: deadline"},
        {"the switch succeeded",
         [](SimulatedSwitch& run) {
             InstallerRunsFor(run, 1200);
             run.platform.OnStart(kClassic, 0, kForever);
         },
         {{600, kStartInstaller}, {2100, kStartClassic}, {3100, kQuit}},
         L"mini edition not restored: switch succeeded",
         L"quit: classic edition running"},
        {"an edition came back on its own while installing (the gallery program, not the mini edition)",
         [](SimulatedSwitch& run) {
             // The gallery program appears at 700 while the 5000 ms installer runs. The 1100 pass
             // sees it and jumps to the end, but only a returning mini edition's own copy blocks
             // the restore, and here the reason given is the returning edition.
             InstallerRunsFor(run, 5000);
             run.platform.AddProcess(L"Gallery.exe", 700, kForever, true);
         },
         {{600, kStartInstaller}, {1100, L"bar to the end"}, {1600, kQuit}},
         L"mini edition not restored: edition running again",
         L"quit: edition running again"},
        {"the installer still runs at the deadline",
         [](SimulatedSwitch& run) { InstallerRunsFor(run, kForever); },
         {{600, kStartInstaller}, {180000, kQuit}},
         L"mini edition not restored: installer still running",
         L"quit: deadline"},
        {"the mini edition runs again when the run quits",
         [](SimulatedSwitch& run) {
             InstallerRunsFor(run, 1200);
             run.platform.FailStart(kClassic, 2, ERROR_FILE_NOT_FOUND);
             // A second mini edition appears at 2200 from another folder, so by the 2600 quit one
             // is running again and no restore is made.
             run.platform.AddProcess(L"KorvaneMini.exe", 2200, kForever, true, L"D:\\Elsewhere\\KorvaneMini.exe");
         },
         {{600, kStartInstaller}, {2100, kStartClassic}, {2600, kQuit}},
         L"mini edition not restored: mini edition running",
         L"quit: classic edition start failed"},
    };
    for (const GiveBackCase& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch run;
        // Every case starts with a mini edition that ends when asked and has a readable image
        // path.
        run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath);
        c.arrange(run);
        // 400000 reaches past the 180000 deadline for the cases that stall.
        run.Run(400000);
        std::vector<SwitchEvent> expected{{100, kEndMini}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(run.platform.Events(), expected);
        EXPECT_EQ(run.platform.ExitCode(), 0);
        const std::vector<std::wstring>& lines = run.platform.TraceLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], c.decision);
        EXPECT_EQ(lines.back(), c.quit);
        // The path is read and traced once, even in cases with several passes.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kMiniPathTraced), 1);

        // The quit is posted once; a stray tick after it starts nothing more.
        run.Dispatch(TIMER_QUIT);
        EXPECT_EQ(std::count(run.platform.Events().begin(), run.platform.Events().end(),
                             SwitchEvent{run.timers.Now(), kRestartMini}),
                  c.decision == kRestored ? 1 : 0);
    }
}

TEST(GiveTheMiniEditionBack, FailedStartOfTheClassicEditionIsTracedWithItsResult)
{
    SimulatedSwitch run;
    InstallerRunsFor(run, 1200);
    run.platform.FailStart(kClassic, 3, ERROR_PATH_NOT_FOUND);
    run.Run();
    const std::vector<std::wstring> trace{
        L"installer not verified: this program is unsigned",
        L"installer started: \"C:\\Temp\\Setup.exe\" /S /D=C:\\Korvane result 42",
        L"installer ended: \"Setup.exe\" exit code 0",
        L"classic start failed: \"C:\\Korvane\\Korvane.exe\" result 3 error 3: <text of error 3>",
        L"quitting in 500 ms: classic edition start failed",
        L"quit: classic edition start failed",  // no mini edition was ended: nothing to say about one
    };
    EXPECT_EQ(run.platform.TraceLines(), trace);
    EXPECT_EQ(run.platform.QuitMs(), 2100);
    // The launch timer is stopped at the failed start rather than left to tick until the deadline.
    EXPECT_FALSE(run.timers.Pending(TIMER_LAUNCH));  // nobody waits for a Korvane.exe that cannot come
}

TEST(GiveTheMiniEditionBack, NothingIsStartedWithoutAPathOrAfterACloseRequest)
{
    struct Case {
        const char* what;
        const wchar_t* imagePath;
        // Any non-zero value is the simulated ms at which the run is stopped and Close is called.
        long long closeAtMs;  // 0: no close request
        std::wstring decision;
        std::wstring quit;
    };
    // An empty image path means none could be read, so there is nothing to restart.
    const Case cases[] = {
        {"the path could not be read", L"", 0, L"mini edition not restored: no path read", L"quit: installer missing"},
        {"a close request while installing", kMiniPath.c_str(), 3000, L"mini edition not restored: window closed",
         L"quit: window closed"},
        {"a close request with the installer missing, before the quit tick", kMiniPath.c_str(), 1000,
         L"mini edition not restored: window closed", L"quit: window closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch run;
        run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, c.imagePath);
        // Only the 3000 ms case needs a long-running installer; the 1000 ms case keeps the
        // installer missing, with its quit due at 1100.
        if (c.closeAtMs == 3000)
            InstallerRunsFor(run, kForever);
        if (c.closeAtMs) {
            run.Run(c.closeAtMs);
            run.Close();
            // After Close, a quit tick that still arrives must not trace again or start a restore.
            run.Dispatch(TIMER_QUIT);  // a tick that slipped through changes nothing
        } else {
            run.Run();
        }
        for (const SwitchEvent& event : run.platform.Events())
            EXPECT_EQ(event.what.find(L"KorvaneMini.exe |"), std::wstring::npos) << "started: " << event.ms;
        const std::vector<std::wstring>& lines = run.platform.TraceLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.decision), 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::wstring& line) { return line.rfind(L"mini edition not", 0) == 0; }),
                  1);
        // The quit line must come directly after the decision line.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), c.quit) - lines.begin(),
                  std::find(lines.begin(), lines.end(), c.decision) - lines.begin() + 1);
        EXPECT_EQ(run.platform.ExitCode(), 0);
    }
}

// The first path read is the one given back: a copy that turns up later
// comes from wherever something else started it. A path that cannot be read
// on one pass may still be read on a later one.
TEST(GiveTheMiniEditionBack, TheFirstPathReadIsGivenBack)
{
    struct Case {
        const char* what;
        const wchar_t* firstPath;
        std::wstring givenBack;
    };
    const Case cases[] = {
        {"first path readable", kMiniPath.c_str(), kMiniPath},
        {"first path unreadable", L"", L"D:\\Later\\KorvaneMini.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch run;
        // The second copy appears at 300 from another folder. The 600 pass ends it, the installer
        // is then found missing at the 1100 tick, and the quit falls at 1600.
        run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, c.firstPath);
        run.platform.AddProcess(L"KorvaneMini.exe", 300, kForever, true, L"D:\\Later\\KorvaneMini.exe");
        run.Run();
        // Both copies are ended, one at 100 and one at 600.
        EXPECT_EQ(run.miniKillCount, 2);
        ASSERT_FALSE(run.platform.Events().empty());
        const SwitchEvent last = run.platform.Events().back();
        EXPECT_EQ(last, (SwitchEvent{1600, kQuit}));
        const std::vector<std::wstring>& lines = run.platform.TraceLines();
        // With an unreadable first path, the path read in the 600 pass is the one kept and given
        // back.
        EXPECT_EQ(lines[lines.size() - 2], L"mini edition restored: \"" + c.givenBack + L"\" result 42");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::wstring& line) { return line.rfind(L"mini edition path: ", 0) == 0; }),
                  1);
    }
}

TEST(GiveTheMiniEditionBack, AFailedRestartIsTracedAndTheRunStillEndsWithZero)
{
    SimulatedSwitch run;
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath);
    // The restart itself is made to fail with access denied.
    run.platform.FailStart(kMiniPath, 5, ERROR_ACCESS_DENIED);
    run.Run();
    const std::vector<SwitchEvent> expected{{100, kEndMini}, {1100, kRestartMini}, {1100, kQuit}};
    EXPECT_EQ(run.platform.Events(), expected);
    // A failed restore still leaves the exit code at 0.
    EXPECT_EQ(run.platform.ExitCode(), 0);
    const std::vector<std::wstring>& lines = run.platform.TraceLines();
    EXPECT_EQ(lines[lines.size() - 2],
              L"mini edition restore failed: \"" + kMiniPath + L"\" result 5 error 5: <text of error 5>");
}

TEST(FolderOfPath, KeepsTheRootOfADriveWhole)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
    };
    const Case cases[] = {
        {L"C:\\Program Files\\Korvane Mini\\KorvaneMini.exe", L"C:\\Program Files\\Korvane Mini"},
        {L"C:\\KorvaneMini.exe", L"C:\\"},  // "C:" alone is the drive's current folder
        {L"\\\\server\\share\\KorvaneMini.exe", L"\\\\server\\share"},
        {L"\\\\?\\C:\\KorvaneMini.exe", L"\\\\?\\C:\\"},
        {L"KorvaneMini.exe", L""},
        {L"\\KorvaneMini.exe", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOfPath(c.path).Str(), c.folder) << testing::PrintToString(std::wstring(c.path));
}

TEST(InstallerPath, JoinsWithABackslashAndTurnsEverySlash)
{
    struct Case {
        const wchar_t* tempDir;
        const wchar_t* appName;
        const wchar_t* path;
    };
    // The parts are joined with one backslash and every slash is turned into a backslash. A
    // trailing separator in tempDir is not collapsed, and spaces are left unquoted.
    const Case cases[] = {
        {L"C:\\Temp", L"Setup.exe", L"C:\\Temp\\Setup.exe"},
        {L"C:/Temp/Inst", L"Setup.exe", L"C:\\Temp\\Inst\\Setup.exe"},
        {L"C:\\Temp\\", L"Setup.exe", L"C:\\Temp\\\\Setup.exe"},
        {L"C:\\My Temp", L"Set up.exe", L"C:\\My Temp\\Set up.exe"},  // nothing quoted
        {L"//server/share", L"a/b.exe", L"\\\\server\\share\\a\\b.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallerPath(c.tempDir, c.appName).Str(), c.path);
}

}  // namespace
