// Whole switches around the installer's start: an installer that hands its
// work to a copy of itself, one that ends with a code other than 0, and one
// that another program holds when the switch wants to start it. The switch
// here is the program under test as built (unsigned: nothing is checked,
// and the start itself waits for a busy file).
#include "installer_scene.h"

#include "support/run_log_reader.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "process_utils.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string Quote(const std::wstring& text)
{
    return "\"" + AnsiFromWide(text) + "\"";
}

class InstallerStart : public InstallerScene {
protected:
    // The staged installer at the usual place, with the classic edition's
    // stand-in as its payload.
    void PlaceStagedInstaller(DWORD exitCode, bool handOver)
    {
        PlaceInstaller(UsualInstaller());
        const std::wstring folder = m_root + L"\\Installer";
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_staged_installer.exe").c_str(), UsualInstaller().c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_classic.exe").c_str(),
                                (folder + L"\\classic_payload.exe").c_str(), FALSE));
        ASSERT_TRUE(WriteTextFile(folder + L"\\exit_code.txt", std::to_string(exitCode)));
        if (handOver) {
            ASSERT_TRUE(WriteTextFile(folder + L"\\handover.txt", "yes"));
        }
    }

    // Whether the run's log has a trace line that begins with text.
    static bool Logged(const Run& run, const std::string& text)
    {
        const RunLogContent log = ReadRunLog(RunLogOf(TemporaryFolder(), run.processId));
        for (const RunLogEntry& entry : RunLogTraceEntries(log)) {
            if (AnsiFromWide(entry.text).rfind(text, 0) == 0)
                return true;
        }
        return false;
    }
};

// The installer starts a copy of itself and ends at once; the copy installs
// the classic edition only at its very end. The classic edition is started
// after the copy has ended (a start before would find no Korvane.exe), and
// the log has the started process's end and the copy's.
TEST_F(InstallerStart, AnInstallerThatHandsItsWorkToACopyIsWaitedFor)
{
    PlaceStagedInstaller(0, true);
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string name = Quote(FileName(UsualInstaller()));
    const TraceLine* handedOver =
        FindTraceLine(run.trace, "installer handed over: " + name + " exit code 0, a copy of it carries on");
    const TraceLine* ended =
        FindTraceLine(run.trace, "installer ended: " + name + " exit code 0, after the copy of it that carried on");
    const TraceLine* classic = FindTraceLine(run.trace, "classic started: ");
    ASSERT_TRUE(handedOver && ended && classic);
    EXPECT_LT(TraceIndex(run.trace, handedOver), TraceIndex(run.trace, ended));
    EXPECT_LT(TraceIndex(run.trace, ended), TraceIndex(run.trace, classic));
    EXPECT_EQ(run.trace.back().text, "quit: classic edition running");
    const std::vector<std::wstring> calls = InstallerCalls(UsualInstaller());
    EXPECT_EQ(calls.size(), 3u);  // the start, the copy's start, the copy's "done"
    EXPECT_NE(std::find(calls.begin(), calls.end(), L"copy done"), calls.end());
    EXPECT_EQ(ClassicStarts(UsualInstallFolder()).size(), 1u);
    EXPECT_TRUE(Logged(run, "installer handed over: " + name));
    EXPECT_TRUE(Logged(run, "installer ended: " + name + " exit code 0, after the copy"));
}

// The installer's own answer reaches the log; a code other than 0 changes
// nothing in the course.
TEST_F(InstallerStart, TheInstallersExitCodeIsLogged)
{
    PlaceStagedInstaller(3, false);
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string line = "installer ended: " + Quote(FileName(UsualInstaller())) + " exit code 3";
    const TraceLine* ended = FindTraceLine(run.trace, line);
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->text, line);
    EXPECT_TRUE(Logged(run, line));
    EXPECT_EQ(run.trace.back().text, "quit: classic edition running");
}

// A downloader still holds the installer as the switch begins: the start
// waits until it is let go, and the switch completes.
TEST_F(InstallerStart, AnInstallerHeldForAMomentIsWaitedFor)
{
    PlaceStagedInstaller(0, false);
    HoldInstaller(1500);
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    const std::string busy = "installer busy: " + Quote(UsualInstaller()) + " waited ";
    const TraceLine* waited = FindTraceLine(run.trace, busy);
    ASSERT_NE(waited, nullptr);
    EXPECT_EQ(std::count_if(run.trace.begin(), run.trace.end(),
                            [](const TraceLine& line) { return line.text.rfind("installer busy: ", 0) == 0; }),
              1);
    EXPECT_TRUE(Logged(run, busy));
    EXPECT_NE(FindTraceLine(run.trace, "installer started: " + Quote(UsualInstaller())), nullptr);
    EXPECT_EQ(run.trace.back().text, "quit: classic edition running");
    EXPECT_EQ(InstallerCalls(UsualInstaller()).size(), 1u);
    std::printf("held 1.5 s: %s\n", waited->text.c_str());
}

// Held for longer than the switch waits: after 10 s the start fails with
// the sharing violation, nothing is installed, and the mini edition that the
// switch ended comes back.
TEST_F(InstallerStart, AnInstallerHeldTooLongFailsAndTheMiniEditionComesBack)
{
    PlaceStagedInstaller(0, false);
    ChildProcess& mini = StartEdition(L"KorvaneMini.exe");
    HoldInstaller(15000);
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(EndsWithCode(mini, 0));
    const TraceLine* failed = FindTraceLine(run.trace, "installer start failed: " + Quote(UsualInstaller()) +
                                                           " /S /D=" + AnsiFromWide(UsualInstallFolder()) + " result ");
    ASSERT_NE(failed, nullptr);
    EXPECT_NE(failed->text.find(" error 32: "), std::string::npos);
    const TraceLine* busy = FindTraceLine(run.trace, "installer busy: " + Quote(UsualInstaller()) + " waited ");
    ASSERT_NE(busy, nullptr);
    EXPECT_GE(std::stoll(busy->text.substr(busy->text.find(" waited ") + 8)), 10000) << busy->text;
    EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
    EXPECT_NE(FindTraceLine(run.trace, "mini edition restored: "), nullptr);
    EXPECT_TRUE(WaitUntilRunning(L"KorvaneMini.exe"));
    EXPECT_TRUE(Logged(run, "installer busy: "));
}

}  // namespace
