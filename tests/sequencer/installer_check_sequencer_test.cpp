// The switch with the installer's signature check, on the simulated clock:
// the check's answer reaches the prepare ticks as a fact, the window's real
// guard takes it, and its worker is a stand-in that answers at a chosen time.
#include "simulated_switch.h"
#include "timer_ids.h"

#include <gtest/gtest.h>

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
const wchar_t kPublisher[] = L"CN=Ovrillo, O=Ovrillo, C=CN";
const wchar_t kStranger[] = L"CN=Somebody Else, C=CN";

InstallerCheckResult Trusted()
{
    return SimulatedSwitch::Answer(InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, kPublisher);
}

InstallerCheckResult Refused(InstallerRefusal refusal, DWORD error = 0, const wchar_t* publisher = L"")
{
    return SimulatedSwitch::Answer(InstallerCheckStatus::Refused, refusal, error, publisher);
}

class CheckedSwitch : public testing::Test {
protected:
    CheckedSwitch()
    {
        run.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.OnStart(kInstaller, 0, 1200);
        run.platform.OnStart(kClassic, 0, kForever);
    }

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

// An unsigned program, which every development build is, starts no check,
// loads nothing for one, and keeps its course (the sequencer's own tests).
TEST_F(CheckedSwitch, AnUnsignedProgramStartsNoCheck)
{
    run.Run();
    EXPECT_EQ(run.CheckRuns(), 0);
    EXPECT_EQ(Starts().front(), (SwitchEvent{100, kStartInstaller}));
    EXPECT_EQ(Count(L"installer not verified: this program is unsigned"), 1);
}

// Nothing to close: the first tick waits for the check, and the tick comes
// again as soon as the check answers rather than 500 ms after the first.
TEST_F(CheckedSwitch, ATrustedInstallerStartsAsSoonAsTheCheckAnswers)
{
    run.SignedProgram(300, Trusted());
    run.Run();
    const std::vector<SwitchEvent> expected{{310, kStartInstaller}, {1810, kStartClassic}, {2810, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(run.CheckRuns(), 1);
    EXPECT_EQ(Count(L"installer verified: \"C:\\Temp\\Setup.exe\" signed by \"" + std::wstring(kPublisher) + L"\""), 1);
    EXPECT_EQ(Count(L"installer not verified: this program is unsigned"), 0);
    // Held while it started, let go once the start had returned.
    EXPECT_EQ(run.platform.HeldAtStarts(), std::vector<bool>({true, false}));
    EXPECT_FALSE(run.guard.HoldsInstaller());
    EXPECT_EQ(Trace().back(), L"quit: classic edition running");
}

// A check that answers while editions are still being closed costs nothing:
// the installer starts on the very tick on which an unsigned program starts it.
TEST_F(CheckedSwitch, ACheckThatAnswersWhileEditionsCloseDelaysNothing)
{
    struct Case {
        const char* label;
        long long answerMs;
    };
    for (const Case& c : {Case{"answer before the first tick", 40}, Case{"answer between passes", 2300},
                          Case{"answer just before the starting tick", 3090}}) {
        SCOPED_TRACE(c.label);
        SimulatedSwitch unsignedRun;
        SimulatedSwitch signedRun;
        for (SimulatedSwitch* r : {&unsignedRun, &signedRun}) {
            r->platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
            r->platform.OnStart(kInstaller, 0, 1200);
            r->platform.OnStart(kClassic, 0, kForever);
            r->platform.AddProcess(L"KorvaneMini.exe", 0, kForever, false);
        }
        signedRun.SignedProgram(c.answerMs, Trusted());
        unsignedRun.Run();
        signedRun.Run();
        EXPECT_EQ(signedRun.platform.Events(), unsignedRun.platform.Events());
        ASSERT_FALSE(signedRun.platform.Events().empty());
    }
}

// The installer waits for the check like it waits for an edition, ticking
// every 500 ms, and the check's limit refuses it a minute after the check
// began; the three-minute deadline is never reached.
TEST_F(CheckedSwitch, ACheckThatNeverAnswersRefusesTheInstallerAfterAMinute)
{
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath);
    run.SignedProgram(kForever, Trusted());
    run.Run();
    const std::vector<SwitchEvent> expected{{100, L"end KorvaneMini.exe"}, {60600, kRestoreMini}, {60600, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(Count(L"installer refused: \"C:\\Temp\\Setup.exe\" check timed out"), 1);
    EXPECT_EQ(Count(L"quitting in 500 ms: installer not trusted"), 1);
    EXPECT_EQ(Count(L"quit: installer not trusted"), 1);
    EXPECT_TRUE(run.installerLaunched);
}

// A late answer after the refusal changes nothing: nothing starts, no file stays held.
TEST_F(CheckedSwitch, AnAnswerAfterTheTimeLimitIsDropped)
{
    run.SignedProgram(60300, Trusted());
    run.Run();
    EXPECT_TRUE(Starts().empty());
    EXPECT_FALSE(run.guard.HoldsInstaller());
    EXPECT_EQ(run.platform.QuitMs(), 60600);
}

struct RefusalCase {
    const char* label;
    InstallerCheckResult answer;
    bool moved;  // the path names another file by the time of the start
    const wchar_t* reason;
};

class RefusedInstaller : public CheckedSwitch, public testing::WithParamInterface<RefusalCase> {};

// Every refusal: the installer never starts, the trace names the reason, the
// run ends 500 ms later with its own reason, and the mini edition it ended
// comes back, as after any switch that could not finish.
TEST_P(RefusedInstaller, IsNeverStartedAndTheMiniEditionComesBack)
{
    const RefusalCase& c = GetParam();
    run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath);
    run.platform.SetCheckedInstallerMoved(c.moved);
    run.SignedProgram(250, c.answer);
    run.Run();
    // The answer comes after the pass at 100, so the tick at 600 refuses.
    const std::vector<SwitchEvent> expected{{100, kEndMini}, {1100, kRestoreMini}, {1100, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(Count(L"installer refused: \"C:\\Temp\\Setup.exe\" " + std::wstring(c.reason)), 1)
        << testing::PrintToString(Trace());
    EXPECT_EQ(Count(L"quitting in 500 ms: installer not trusted"), 1);
    EXPECT_EQ(Trace().back(), L"quit: installer not trusted");
    EXPECT_EQ(Count(L"mini edition restored: \"" + kMiniPath + L"\" result 42"), 1);
    EXPECT_FALSE(run.guard.HoldsInstaller());
    EXPECT_TRUE(run.installerLaunched);
}

InstallerCheckResult MalformedTable()
{
    InstallerCheckResult result = Refused(InstallerRefusal::MalformedTable);
    result.problem = L"2 signatures in the certificate table";
    return result;
}

InstallerCheckResult OwnSignature(InstallerCheckResult result)
{
    result.ownSignature = true;
    return result;
}

const RefusalCase kRefusals[] = {
    {"Unsigned", Refused(InstallerRefusal::Unsigned), false, L"unsigned"},
    {"BadDigest", Refused(InstallerRefusal::SignatureInvalid, 0x80096010), false,
     L"signature invalid: error 0x80096010: <text of error 2148098064>"},
    {"MalformedTable", MalformedTable(), false, L"signature invalid: 2 signatures in the certificate table"},
    {"UntrustedRoot", Refused(InstallerRefusal::UntrustedRoot, 0x800B0109, kPublisher), false,
     L"untrusted root: signed by \"CN=Ovrillo, O=Ovrillo, C=CN\""},
    {"AnotherPublisher", Refused(InstallerRefusal::AnotherPublisher, 0, kStranger), false,
     L"another publisher: \"CN=Somebody Else, C=CN\""},
    {"HeldOpenForWriting", Refused(InstallerRefusal::CannotOpen, ERROR_SHARING_VIOLATION), false,
     L"cannot be opened: error 32: <text of error 32>"},
    {"NoThread", Refused(InstallerRefusal::CheckFailed, ERROR_NOT_ENOUGH_MEMORY), false,
     L"check could not run: error 8: <text of error 8>"},
    {"PathLeadsElsewhereNow", Trusted(), true, L"changed after the check"},
    {"OwnSignatureBroken", OwnSignature(Refused(InstallerRefusal::SignatureInvalid, 0x80096010)), false,
     L"this program's signature cannot be verified: signature invalid: error 0x80096010: <text of error "
     L"2148098064>"},
};

INSTANTIATE_TEST_SUITE_P(Answers, RefusedInstaller, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& p) { return std::string(p.param.label); });

// A missing installer or a folder keeps its course and its words, whatever
// the check said about the path.
TEST_F(CheckedSwitch, AMissingInstallerOrAFolderKeepsItsCourse)
{
    struct Case {
        const char* label;
        DWORD attributes;  // 0: nothing there
        long long answerMs;
        InstallerCheckResult answer;
        const wchar_t* line;
    };
    const Case cases[] = {
        {"missing", 0, 50, SimulatedSwitch::Answer(InstallerCheckStatus::NotFound), L"installer missing: "},
        {"missing, never answered", 0, kForever, Trusted(), L"installer missing: "},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 50, Refused(InstallerRefusal::CannotOpen, ERROR_ACCESS_DENIED),
         L"installer is a folder: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SimulatedSwitch r;
        if (c.attributes)
            r.platform.AddFile(kInstaller, c.attributes);
        r.SignedProgram(c.answerMs, c.answer);
        r.Run();
        const std::vector<SwitchEvent> expected{{600, kQuit}};
        EXPECT_EQ(r.platform.Events(), expected);
        const std::vector<std::wstring> trace{std::wstring(c.line) + L"\"" + kInstaller + L"\"",
                                              L"quitting in 500 ms: installer missing", L"quit: installer missing"};
        EXPECT_EQ(r.platform.TraceLines(), trace);
    }
}

// The check looked before the installer was there: it runs once more, and
// the installer starts on its answer.
TEST_F(CheckedSwitch, AnInstallerThatAppearsAfterTheCheckLookedIsCheckedAgain)
{
    run.SignedProgram(50, SimulatedSwitch::Answer(InstallerCheckStatus::NotFound));
    run.CheckAgainAnswers(200, Trusted());
    run.Run();
    const std::vector<SwitchEvent> expected{
        {100, L"check again"}, {310, kStartInstaller}, {1810, kStartClassic}, {2810, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(run.CheckRuns(), 2);
}

// An edition that comes back while the installer waits for its check is
// closed, as before any start; the check's answer then waits for the passes.
TEST_F(CheckedSwitch, AnEditionThatComesBackWhileTheCheckRunsIsClosedFirst)
{
    run.platform.AddProcess(L"KorvaneMini.exe", 400, kForever, true);
    run.SignedProgram(700, Trusted());
    run.Run();
    const std::vector<SwitchEvent> expected{
        {600, kEndMini}, {1100, kStartInstaller}, {2600, kStartClassic}, {3600, kQuit}};
    EXPECT_EQ(Events(), expected);
    EXPECT_EQ(Count(L"jump to the end: an edition runs again while installing"), 0);
}

}  // namespace

namespace {

// What the check itself waited for and which of its passes decided reach the
// trace once, with the verdict they belong to.
TEST_F(CheckedSwitch, TheChecksWaitForABusyFileAndItsSecondPassAreTraced)
{
    struct Case {
        const char* what;
        InstallerCheckResult answer;
        std::vector<std::wstring> lines;
    };
    InstallerCheckResult busyTrusted = Trusted();
    busyTrusted.busyMs = 1250;
    InstallerCheckResult fetchedTrusted = Trusted();
    fetchedTrusted.networkPass = true;
    InstallerCheckResult busyRefused = Refused(InstallerRefusal::CannotOpen, ERROR_SHARING_VIOLATION);
    busyRefused.busyMs = 10000;
    InstallerCheckResult fetchedRefused = Refused(InstallerRefusal::UntrustedRoot, 0x800B0109, kStranger);
    fetchedRefused.networkPass = true;
    const Case cases[] = {
        {"trusted after a wait",
         busyTrusted,
         {L"installer busy: \"C:\\Temp\\Setup.exe\" waited 1250 ms for another program to let it go",
          L"installer verified: \"C:\\Temp\\Setup.exe\" signed by \"CN=Ovrillo, O=Ovrillo, C=CN\""}},
        {"trusted by the second pass",
         fetchedTrusted,
         {L"installer verified: \"C:\\Temp\\Setup.exe\" signed by \"CN=Ovrillo, O=Ovrillo, C=CN\" (decided by the "
          L"second pass, which may fetch certificates)"}},
        {"still busy after the wait",
         busyRefused,
         {L"installer busy: \"C:\\Temp\\Setup.exe\" waited 10000 ms for another program to let it go",
          L"installer refused: \"C:\\Temp\\Setup.exe\" cannot be opened: error 32: <text of error 32>"}},
        {"refused by the second pass",
         fetchedRefused,
         {L"installer refused: \"C:\\Temp\\Setup.exe\" untrusted root: signed by \"CN=Somebody Else, C=CN\" (decided "
          L"by the second pass, which may fetch certificates)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedSwitch sim;
        sim.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        sim.platform.OnStart(kInstaller, 0, 1200);
        sim.platform.OnStart(kClassic, 0, kForever);
        sim.SignedProgram(300, c.answer);
        sim.Run();
        const std::vector<std::wstring>& trace = sim.platform.TraceLines();
        auto at = std::search(trace.begin(), trace.end(), c.lines.begin(), c.lines.end());
        EXPECT_NE(at, trace.end());
        EXPECT_EQ(std::count(trace.begin(), trace.end(), c.lines.front()), 1);
    }
}

}  // namespace
