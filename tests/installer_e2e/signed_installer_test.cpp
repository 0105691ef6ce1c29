// Whole switches of a signed ClassicSwitch.exe (the program under test,
// signed by publisher A with the release's tools) against real signed NSIS
// installers, with the test root trusted in the prefix: an installer of A,
// or of A's renewed certificate, runs; any other is never started, the run
// ends half a second after the refusal, the mini edition comes back, and the
// trace and the run's log say why.
#include "installer_scene.h"

#include "support/process_window.h"
#include "support/run_log_reader.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/trusted_test_root.h"
#include "process_utils.h"

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

namespace {

class SignedSwitch : public InstallerScene {
protected:
    static void SetUpTestSuite() { s_root = new TrustedTestRoot(); }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }

    void SetUp() override
    {
        InstallerScene::SetUp();
        ASSERT_TRUE(s_root && s_root->IsTrusted()) << "the test root could not be trusted";
        // The signed program, installed under its own name in a folder of its own.
        ASSERT_TRUE(CreateFolders(m_root + L"\\Program"));
        m_program = m_root + L"\\Program\\ClassicSwitch.exe";
        ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"ClassicSwitch-A.exe").c_str(), m_program.c_str(), FALSE));
    }

    // A signed test file put where the switch looks for its installer.
    void PlaceSignedInstaller(const wchar_t* fixture)
    {
        PlaceInstaller(UsualInstaller());
        ASSERT_TRUE(::CopyFileW(TrustFixturePath(fixture).c_str(), UsualInstaller().c_str(), FALSE));
    }

private:
    static TrustedTestRoot* s_root;
};

TrustedTestRoot* SignedSwitch::s_root = nullptr;

std::string Quote(const std::wstring& text)
{
    return "\"" + AnsiFromWide(text) + "\"";
}

struct TrustedCase {
    const char* label;
    const wchar_t* installer;
};

class TrustedInstaller : public SignedSwitch, public testing::WithParamInterface<TrustedCase> {};

TEST_P(TrustedInstaller, RunsTheWholeSwitch)
{
    PlaceSignedInstaller(GetParam().installer);
    ChildProcess& mini = StartEdition(L"KorvaneMini.exe");
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(EndsWithCode(mini, 0));

    const TraceLine* verified = FindTraceLine(run.trace, "installer verified: " + Quote(UsualInstaller()) +
                                                             " signed by \"CN=\"Ovrillo Test Software Co.");
    const TraceLine* started = FindTraceLine(run.trace, "installer started: " + Quote(UsualInstaller()));
    ASSERT_TRUE(verified && started);
    EXPECT_LT(TraceIndex(run.trace, verified), TraceIndex(run.trace, started));
    EXPECT_EQ(FindTraceLine(run.trace, "installer not verified"), nullptr);
    EXPECT_EQ(run.trace.back().text, "quit: classic edition running");
    EXPECT_EQ(InstallerCalls(UsualInstaller()).size(), 1u);
    EXPECT_EQ(ClassicStarts(UsualInstallFolder()).size(), 1u);
    EXPECT_TRUE(IsProcessRunning(L"Korvane.exe"));
    std::printf("%s: installer started at +%lld ms\n", GetParam().label, started->ms);
}

const TrustedCase kTrusted[] = {
    {"PublisherA", L"setup-A.exe"},
    {"RenewedCertificateOfA", L"setup-A-renewed.exe"},
};

INSTANTIATE_TEST_SUITE_P(SignedBy, TrustedInstaller, testing::ValuesIn(kTrusted), CaseLabel());

struct RefusedCase {
    const char* label;
    const wchar_t* installer;
    const char* reason;  // how the refusal's reason begins
};

class RefusedInstaller : public SignedSwitch, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedInstaller, IsNeverStartedAndTheMiniEditionComesBack)
{
    const RefusedCase& c = GetParam();
    PlaceSignedInstaller(c.installer);
    ChildProcess& mini = StartEdition(L"KorvaneMini.exe");
    const Run run = RunSwitch(UsualArguments());
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(EndsWithCode(mini, 0));  // ended by the switch first

    // Never started: the stand-in records every start beside itself.
    EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
    EXPECT_EQ(FindTraceLine(run.trace, "installer started"), nullptr);
    EXPECT_TRUE(ClassicStarts(UsualInstallFolder()).empty());

    const std::string refusal = "installer refused: " + Quote(UsualInstaller()) + " " + c.reason;
    const TraceLine* refused = FindTraceLine(run.trace, refusal);
    ASSERT_NE(refused, nullptr) << refusal;
    ASSERT_FALSE(run.trace.empty());
    const TraceLine& quit = run.trace.back();
    EXPECT_EQ(quit.text, "quit: installer not trusted");
    EXPECT_GE(quit.ms - refused->ms, 450);
    EXPECT_LE(quit.ms - refused->ms, 1000);
    EXPECT_NE(FindTraceLine(run.trace, "mini edition restored: "), nullptr);
    EXPECT_TRUE(WaitUntilRunning(L"KorvaneMini.exe"));

    // The run's log says the same, for support to read.
    const RunLogContent log = ReadRunLog(RunLogOf(TemporaryFolder(), run.processId));
    ASSERT_TRUE(log.read);
    bool logged = false;
    for (const RunLogEntry& entry : RunLogTraceEntries(log))
        logged = logged || AnsiFromWide(entry.text).rfind(refusal, 0) == 0;
    EXPECT_TRUE(logged) << RunLogListing(log);
    std::printf("%s: %s (+%lld ms), quit +%lld ms\n", c.label, refused->text.c_str(), refused->ms, quit.ms);
}

const RefusedCase kRefused[] = {
    {"Unsigned", L"setup-unsigned.exe", "unsigned"},
    {"PublisherB", L"setup-B.exe", "another publisher: \"CN=\"Ovrillo Test Software Co., Ltd.\", O=Ovrillo Test"},
    {"ImpostorUnderAnUntrustedRoot", L"setup-impostor.exe", "untrusted root: signed by \"CN=\"Ovrillo Test"},
    {"ImpostorWithoutAChain", L"setup-impostor-alone.exe", "untrusted root: signed by \"CN=\"Ovrillo Test"},
    {"OneByteChangedAfterSigning", L"setup-A-tampered.exe", "signature invalid: error 0x80096010: "},
};

INSTANTIATE_TEST_SUITE_P(NotSignedByA, RefusedInstaller, testing::ValuesIn(kRefused), CaseLabel());

// A downloader still holds the signed installer as the switch begins: the
// check waits until it is let go and the switch completes; held for longer
// than the check waits, it is refused after 10 s and the mini edition comes
// back. Either way the trace says once that it waited, and how long.
TEST_F(SignedSwitch, ABusyInstallerIsWaitedForUpToTenSeconds)
{
    struct Case {
        const char* label;
        unsigned holdMs;
        const char* outcome;  // how the line after the wait begins
        const char* quit;
    };
    const Case cases[] = {
        {"held 1.5 s", 1500, "installer verified: ", "quit: classic edition running"},
        {"held 15 s", 15000, "installer refused: ", "quit: installer not trusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PlaceSignedInstaller(L"setup-A.exe");
        ::DeleteFileW((m_root + L"\\Installer\\installer_calls.txt").c_str());
        ChildProcess& mini = StartEdition(L"KorvaneMini.exe");
        HoldInstaller(c.holdMs);
        const Run run = RunSwitch(UsualArguments());
        SCOPED_TRACE(TraceListing(run.trace));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(EndsWithCode(mini, 0));
        const TraceLine* busy = FindTraceLine(run.trace, "installer busy: " + Quote(UsualInstaller()) + " waited ");
        ASSERT_NE(busy, nullptr);
        const long long index = TraceIndex(run.trace, busy);
        ASSERT_LT(index + 1, static_cast<long long>(run.trace.size()));
        EXPECT_EQ(
            run.trace[static_cast<size_t>(index + 1)].text.rfind(std::string(c.outcome) + Quote(UsualInstaller()), 0),
            0u);
        EXPECT_EQ(run.trace.back().text, c.quit);
        if (c.holdMs > 10000) {
            EXPECT_NE(FindTraceLine(run.trace,
                                    "installer refused: " + Quote(UsualInstaller()) + " cannot be opened: error 32: "),
                      nullptr);
            EXPECT_GE(std::stoll(busy->text.substr(busy->text.find(" waited ") + 8)), 10000) << busy->text;
            EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
            EXPECT_NE(FindTraceLine(run.trace, "mini edition restored: "), nullptr);
            EXPECT_TRUE(WaitUntilRunning(L"KorvaneMini.exe"));
        } else {
            EXPECT_EQ(InstallerCalls(UsualInstaller()).size(), 1u);
        }
        std::printf("%s: %s\n", c.label, busy->text.c_str());
    }
}

// Files made to break a check that trusts its input: each is refused within
// seconds, and the program neither crashes nor hangs.
TEST_F(SignedSwitch, HostileInstallerFilesAreRefusedQuickly)
{
    struct Hostile {
        const wchar_t* file;
        const char* reason;
    };
    const Hostile files[] = {
        {L"hostile-truncated.exe", "signature invalid: certificate table past the end of the file"},
        {L"hostile-table-past-end.exe", "signature invalid: certificate table past the end of the file"},
        {L"hostile-huge-table-size.exe", "signature invalid: certificate table past the end of the file"},
        {L"hostile-huge-table.exe", "signature invalid: certificate table of "},
        {L"hostile-random-signature.exe", "signature invalid: certificate table malformed: "},
        {L"hostile-two-signatures.exe", "signature invalid: 2 signatures in the certificate table"},
        {L"hostile-not-a-program.exe", "signature invalid: not a Windows program"},
    };
    for (const Hostile& hostile : files) {
        SCOPED_TRACE(AnsiFromWide(hostile.file));
        PlaceSignedInstaller(hostile.file);
        const Run run = RunSwitch(UsualArguments());
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u);
        const TraceLine* refused =
            FindTraceLine(run.trace, "installer refused: " + Quote(UsualInstaller()) + " " + hostile.reason);
        ASSERT_NE(refused, nullptr) << TraceListing(run.trace);
        EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
        // Bounded: a hang would meet the check's own minute.
        EXPECT_LT(refused->ms, 10000);
        std::printf("%ls: refused at +%lld ms, run %llu ms\n", hostile.file, refused->ms, run.wallMs);
    }
}

// A close request while a large installer is still being checked: the run
// ends at once with 0, as any close request ends it, without waiting for the
// check's thread; nothing is started, and the installer is let go with the
// program.
TEST_F(SignedSwitch, ACloseRequestWhileTheCheckRunsEndsTheRunAtOnce)
{
    PlaceSignedInstaller(L"plain-setup-A-large.exe");
    ULONGLONG closedAt = 0;
    const Run run = RunSwitch(UsualArguments(), [&](const ChildProcess& program, const DebugOutputMonitor&) {
        HWND window = nullptr;
        for (int i = 0; i < 1000 && !window && ::WaitForSingleObject(program.Handle(), 0) == WAIT_TIMEOUT; ++i) {
            window = FindProcessWindow(program.Id());
            if (!window)
                ::Sleep(5);
        }
        ASSERT_NE(window, nullptr);
        closedAt = ::GetTickCount64();
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    });
    const ULONGLONG endedAfterClose = ::GetTickCount64() - closedAt;
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    // Bounded: the check alone takes the better part of a second.
    EXPECT_LT(endedAfterClose, 5000u);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back().text, "quit: window closed");
    // Not answered by the time of the close: no verdict, no start.
    EXPECT_EQ(FindTraceLine(run.trace, "installer "), nullptr);
    EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
    EXPECT_TRUE(::DeleteFileW(UsualInstaller().c_str())) << ::GetLastError();
    std::printf("closed at +%llu ms after the start, ended %llu ms after the close\n", run.wallMs - endedAfterClose,
                endedAfterClose);
}

}  // namespace

namespace {

struct SwapCase {
    const char* label;
    bool fromTheStart;    // running before the switch starts, else started with it
    const wchar_t* mode;  // the swapper's mode: swap, alternate, after-hold
    bool heldLong;        // a mini edition that keeps coming back holds the start back for 3 s
};

class SwappedInstaller : public SignedSwitch, public testing::WithParamInterface<SwapCase> {
protected:
    std::wstring Other() const { return m_root + L"\\Other\\Korvane Setup.exe"; }
    std::wstring Original() const { return m_root + L"\\Original\\Korvane Setup.exe"; }
    std::wstring StopFile() const { return m_root + L"\\stop-swapping"; }
    std::wstring Report() const { return m_root + L"\\swaps.txt"; }

    std::wstring SwapperCommand() const
    {
        return Quoted(TestProgramPath(L"installer_swapper.exe")) + L" " + Quoted(UsualInstaller()) + L" " +
               Quoted(Other()) + L" " + Quoted(Original()) + L" " + Quoted(StopFile()) + L" " + Quoted(Report()) +
               L" " + GetParam().mode;
    }
};

// A program of the same user keeps trying to put another file at the
// installer's path, from before the check until the installer runs: the
// file that runs is always the one that was checked, or nothing runs.
TEST_P(SwappedInstaller, RunsTheCheckedFileOrNothing)
{
    const SwapCase& c = GetParam();
    if (c.heldLong) {
        const std::wstring mini = PlaceStandIn(L"Running", L"KorvaneMini.exe");
        Start(Quoted(TestProgramPath(L"gui_restarter.exe")) + L" 60000 " + Quoted(mini), L"KorvaneMini.exe");
        ASSERT_TRUE(WaitUntilRunning(L"KorvaneMini.exe"));
    }
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteTree(m_root + L"\\Installer");
        ::DeleteFileW(StopFile().c_str());
        // The plain stand-in, which records its start before it reads
        // anything of itself: what is changed at the path after the start
        // cannot stop it from telling that it ran.
        PlaceSignedInstaller(L"plain-setup-A.exe");
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_classic.exe").c_str(),
                                (m_root + L"\\Installer\\classic_payload.exe").c_str(), FALSE));
        ASSERT_TRUE(CreateFolders(m_root + L"\\Other") && CreateFolders(m_root + L"\\Original"));
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_evil_installer.exe").c_str(), Other().c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(UsualInstaller().c_str(), Original().c_str(), FALSE));

        std::unique_ptr<ChildProcess> swapper;
        if (c.fromTheStart)
            swapper = std::make_unique<ChildProcess>(SwapperCommand());
        const Run run =
            RunSwitch(UsualArguments(), [&](const ChildProcess& program, const DebugOutputMonitor& monitor) {
                // Held for seconds: the check has answered by the second pass,
                // so the swapper's own look for the hold (an open for writing)
                // cannot stand in the check's way.
                if (c.heldLong) {
                    EXPECT_TRUE(WaitForTraceLine(monitor, program.Id(), "ending: \"KorvaneMini.exe\" pass 2", 10000));
                }
                if (!swapper)
                    swapper = std::make_unique<ChildProcess>(SwapperCommand());
            });
        ASSERT_TRUE(WriteTextFile(StopFile(), "stop"));
        ASSERT_TRUE(swapper && swapper->Started());
        EXPECT_TRUE(swapper->Wait(10000));
        SCOPED_TRACE(TraceListing(run.trace));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.exitCode, 0u);

        // The other file never ran, whatever happened.
        EXPECT_FALSE(PathExists(m_root + L"\\Installer\\evil_ran.txt"));
        // Checked and trusted, and the real installer ran, once; or refused,
        // or found missing in the middle of a swap, and nothing ran.
        const TraceLine* verified = FindTraceLine(run.trace, "installer verified: ");
        const TraceLine* refused = FindTraceLine(run.trace, "installer refused: ");
        const TraceLine* missing = FindTraceLine(run.trace, "installer missing: ");
        ASSERT_EQ((verified ? 1 : 0) + (refused ? 1 : 0) + (missing ? 1 : 0), 1);
        EXPECT_EQ(InstallerCalls(UsualInstaller()).size(), verified ? 1u : 0u);
        // Held for seconds after a trusted answer: with a file that could
        // be changed meanwhile, the other one would be in place at the start.
        std::string swaps;
        unsigned writesTried = 0;
        for (const std::wstring& line : ReadTextLines(Report())) {
            swaps += " [" + AnsiFromWide(line) + "]";
            if (line.rfind(L"write ", 0) == 0)
                writesTried = static_cast<unsigned>(std::wcstoul(line.c_str() + 6, nullptr, 10));
        }
        if (c.heldLong) {
            const TraceLine* started = FindTraceLine(run.trace, "installer started: ");
            ASSERT_TRUE(verified && started);
            EXPECT_GE(started->ms, 3000);
            // Every kind of change was tried again and again while the file was held.
            EXPECT_GT(writesTried, 100u) << swaps;
        }
        const std::string& outcome = (verified ? verified : refused ? refused : missing)->text;
        std::printf("%s round %d: %s; swapper (kind tries successes last-error):%s\n", c.label, round,
                    outcome.substr(outcome.find("Setup.exe\" ") + 11).c_str(), swaps.c_str());
        EndProcessesNamed(L"Korvane.exe");
    }
}

const SwapCase kSwaps[] = {
    {"SwappingBeforeTheSwitchStarts", true, L"swap", false},
    {"SwappingFromTheSwitchsStart", false, L"swap", false},
    {"PuttingTheOriginalBackInBetween", true, L"alternate", false},
    {"SwappingWhileTheCheckedFileWaitsToStart", false, L"after-hold", true},
};

INSTANTIATE_TEST_SUITE_P(Swapper, SwappedInstaller, testing::ValuesIn(kSwaps), CaseLabel());

}  // namespace
