// The table "Every outcome" of docs/integrating.md, played row by row with
// the real program: each case makes its row happen and reads the run's log,
// whose last lines must be those the row quotes. The rows come from the
// guide itself, so that the table cannot drift from what the program writes.
// Two kinds of row cannot be played here and are played on the simulated
// clock instead (tests/sequencer/outcome_rows_test.cpp): a declined elevation
// prompt (Wine shows none) and the three-minute deadline.
#include "installer_scene.h"

#include "support/outcome_table.h"
#include "support/process_window.h"
#include "support/run_log_reader.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/trusted_test_root.h"
#include "process_utils.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// The rows played on the simulated clock (tests/sequencer/outcome_rows_test.cpp).
const wchar_t* const kSimulatedRows[] = {
    L"Installer declined",
    L"Deadline, the classic edition never runs",
    L"Deadline, the installer still runs",
};

enum class Scene {
    Succeeds,           // the NSIS installer installs Korvane.exe
    FailsOverAnOldOne,  // an installer that installs nothing, an older Korvane.exe in place
    Missing,            // no installer
    AFolder,            // a folder where the installer should be
    Refused,            // a signed ClassicSwitch.exe, an installer of another publisher
    BusySigned,         // a signed ClassicSwitch.exe, the installer held for 15 s
    BusyUnsigned,       // the program as built, the installer held for 15 s
    NoClassicFolder,    // an installer that installs nothing, no installation folder
    NoClassicFile,      // an installer that installs nothing, an empty installation folder
    SecondSwitch,       // a second switch for the same folder while the first runs
    CloseRequest,       // WM_CLOSE while the installer works
    OptionsMissing,     // --GalleryName and --AppName left out
};

struct OutcomeCase {
    const wchar_t* row;
    Scene scene;
    const char* label;
};

const OutcomeCase kCases[] = {
    {L"The switch succeeds", Scene::Succeeds, "Succeeds"},
    {L"An installer that fails while an older Korvane.exe exists", Scene::FailsOverAnOldOne, "FailsOverAnOldOne"},
    {L"Installer missing", Scene::Missing, "InstallerMissing"},
    {L"A folder at the installer's path", Scene::AFolder, "AFolderAtTheInstallersPath"},
    {L"Installer refused", Scene::Refused, "InstallerRefused"},
    {L"A busy installer, signed ClassicSwitch.exe", Scene::BusySigned, "BusySigned"},
    {L"A busy installer, unsigned ClassicSwitch.exe", Scene::BusyUnsigned, "BusyUnsigned"},
    {L"Classic edition not startable, no installation folder", Scene::NoClassicFolder, "NoClassicFolder"},
    {L"Classic edition not startable, no Korvane.exe in the folder", Scene::NoClassicFile, "NoClassicFile"},
    {L"A second switch for the same folder", Scene::SecondSwitch, "SecondSwitch"},
    {L"A close request", Scene::CloseRequest, "CloseRequest"},
    {L"A required option missing", Scene::OptionsMissing, "OptionMissing"},
};

bool Signed(Scene scene)
{
    return scene == Scene::Refused || scene == Scene::BusySigned;
}

class OutcomeTable : public InstallerScene, public testing::WithParamInterface<OutcomeCase> {
protected:
    static void SetUpTestSuite() { s_root = new TrustedTestRoot(); }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }

    // An installer that installs nothing and ends at once with exit code 7.
    void PlaceInstallerThatFails()
    {
        PlaceInstaller(UsualInstaller());
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_idle.exe").c_str(), UsualInstaller().c_str(), FALSE));
    }

    void UseSignedProgram(const wchar_t* installerFixture)
    {
        ASSERT_TRUE(s_root && s_root->IsTrusted()) << "the test root could not be trusted";
        ASSERT_TRUE(CreateFolders(m_root + L"\\Program"));
        m_program = m_root + L"\\Program\\ClassicSwitch.exe";
        ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"ClassicSwitch-A.exe").c_str(), m_program.c_str(), FALSE));
        PlaceInstaller(UsualInstaller());
        ASSERT_TRUE(::CopyFileW(TrustFixturePath(installerFixture).c_str(), UsualInstaller().c_str(), FALSE));
    }

    OutcomeValues Values() const
    {
        return {{L"TempDir", m_root + L"\\Installer"},
                {L"AppName", FileName(UsualInstaller())},
                {L"LocalPath", UsualInstallFolder()},
                {L"MiniName", L"KorvaneMini.exe"},
                {L"GalleryName", L"KorvaneGallery.exe"}};
    }

private:
    static TrustedTestRoot* s_root;
};

TrustedTestRoot* OutcomeTable::s_root = nullptr;

const OutcomeRow* FindRow(const std::vector<OutcomeRow>& rows, const std::wstring& name)
{
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OutcomeRow& r) { return r.name == name; });
    return row == rows.end() ? nullptr : &*row;
}

std::vector<std::wstring> LogTraceLines(DWORD processId, long long& lastMs)
{
    std::vector<std::wstring> lines;
    lastMs = -1;
    for (const RunLogEntry& entry : RunLogTraceEntries(ReadRunLog(RunLogOf(TemporaryFolder(), processId)))) {
        lines.push_back(entry.text);
        lastMs = entry.ms;
    }
    return lines;
}

TEST_P(OutcomeTable, TheRunsLogEndsWithTheRowsLines)
{
    const OutcomeCase& c = GetParam();
    const std::vector<OutcomeRow> rows = ReadOutcomeTable(IntegratingGuidePath());
    const OutcomeRow* row = FindRow(rows, c.row);
    ASSERT_NE(row, nullptr) << "no row \"" << Utf8FromWide(c.row) << "\" in " << Utf8FromWide(IntegratingGuidePath());

    // Every row but the last two starts from the usual state: the mini
    // edition runs, and is ended by the switch.
    if (c.scene != Scene::SecondSwitch && c.scene != Scene::OptionsMissing)
        StartEdition(L"KorvaneMini.exe");
    std::wstring arguments = UsualArguments();
    WhileRunning whileRunning;
    DWORD logOf = 0;  // the run whose log is read, when not the one started
    switch (c.scene) {
    case Scene::Succeeds:
        PlaceInstaller(UsualInstaller());
        break;
    case Scene::FailsOverAnOldOne:
        PlaceInstallerThatFails();
        PlaceStandIn(L"Classic", L"Korvane.exe");
        break;
    case Scene::Missing:
        break;
    case Scene::AFolder:
        ASSERT_TRUE(CreateFolders(UsualInstaller()));
        break;
    case Scene::Refused:
        UseSignedProgram(L"setup-B.exe");
        break;
    case Scene::BusySigned:
        UseSignedProgram(L"setup-A.exe");
        HoldInstaller(15000);
        break;
    case Scene::BusyUnsigned:
        PlaceInstaller(UsualInstaller());
        HoldInstaller(15000);
        break;
    case Scene::NoClassicFolder:
        PlaceInstallerThatFails();
        break;
    case Scene::NoClassicFile:
        PlaceInstallerThatFails();
        ASSERT_TRUE(CreateFolders(UsualInstallFolder()));
        break;
    case Scene::SecondSwitch:
        PlaceInstaller(UsualInstaller(), 1500);
        whileRunning = [&](const ChildProcess& first, const DebugOutputMonitor& monitor) {
            ASSERT_TRUE(WaitForTraceLine(monitor, first.Id(), "installer started: ", 10000));
            ChildProcess second(Quoted(ProgramUnderTestPath()) + L" " + UsualArguments());
            ASSERT_TRUE(second.Started());
            DWORD exitCode = 99;
            ASSERT_TRUE(second.Wait(20000, &exitCode));
            EXPECT_EQ(exitCode, 0u);
            logOf = second.Id();
        };
        break;
    case Scene::CloseRequest:
        PlaceInstaller(UsualInstaller(), 4000);
        whileRunning = [](const ChildProcess& program, const DebugOutputMonitor& monitor) {
            ASSERT_TRUE(WaitForTraceLine(monitor, program.Id(), "installer started: ", 10000));
            const HWND window = FindProcessWindow(program.Id());
            ASSERT_NE(window, nullptr);
            ::PostMessageW(window, WM_CLOSE, 0, 0);
        };
        break;
    case Scene::OptionsMissing: {
        // --AppName and --GalleryName both left out: the one reported shows the order.
        const std::wstring withoutApp = UsualArguments(L"--AppName");
        const size_t gallery = withoutApp.find(L" --GalleryName");
        const size_t next = withoutApp.find(L" --", gallery + 1);
        arguments = withoutApp.substr(0, gallery) + withoutApp.substr(next);
        break;
    }
    }

    const Run run = RunSwitch(arguments, whileRunning);
    SCOPED_TRACE(TraceListing(run.trace));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exitCode, 0u);
    long long lastMs = -1;
    const std::vector<std::wstring> lines = LogTraceLines(logOf ? logOf : run.processId, lastMs);
    EXPECT_EQ(CompareWithRow(*row, lines, Values()), "");
    std::printf("%s: last line at +%lld ms, the run took %llu ms\n", c.label, lastMs, run.wallMs);

    // What the row says beside the log.
    switch (c.scene) {
    case Scene::Succeeds:
    case Scene::FailsOverAnOldOne:
        EXPECT_TRUE(IsProcessRunning(L"Korvane.exe"));
        EXPECT_FALSE(IsProcessRunning(L"KorvaneMini.exe"));
        break;
    case Scene::SecondSwitch:
        EXPECT_EQ(InstallerCalls(UsualInstaller()).size(), 1u);
        EXPECT_EQ(ClassicStarts(UsualInstallFolder()).size(), 1u);
        break;
    case Scene::CloseRequest:
        EXPECT_FALSE(IsProcessRunning(L"KorvaneMini.exe"));
        EXPECT_FALSE(IsProcessRunning(L"Korvane.exe"));
        break;
    case Scene::OptionsMissing:
        break;
    default:
        EXPECT_FALSE(IsProcessRunning(L"Korvane.exe"));
        EXPECT_TRUE(WaitUntilRunning(L"KorvaneMini.exe"));  // given back
        break;
    }
    if (Signed(c.scene) || c.scene == Scene::BusyUnsigned || c.scene == Scene::Missing || c.scene == Scene::AFolder) {
        EXPECT_TRUE(InstallerCalls(UsualInstaller()).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OutcomeTable, testing::ValuesIn(kCases), CaseLabel());

// Every row of the table is played, here or on the simulated clock, and
// every case here has its row: a row added to the guide without a case, or
// renamed, fails here.
TEST(OutcomeTableRows, EveryRowHasACase)
{
    const std::vector<OutcomeRow> rows = ReadOutcomeTable(IntegratingGuidePath());
    ASSERT_GE(rows.size(), 10u) << "the table was not read from " << Utf8FromWide(IntegratingGuidePath());
    std::set<std::wstring> played;
    for (const OutcomeCase& c : kCases)
        played.insert(c.row);
    for (const wchar_t* row : kSimulatedRows)
        played.insert(row);
    std::set<std::wstring> named;
    for (const OutcomeRow& row : rows) {
        EXPECT_TRUE(named.insert(row.name).second) << "two rows named " << Utf8FromWide(row.name);
        EXPECT_EQ(played.count(row.name), 1u) << "no case plays the row " << Utf8FromWide(row.name);
        EXPECT_FALSE(row.lastLines.empty()) << Utf8FromWide(row.name);
    }
    for (const std::wstring& name : played)
        EXPECT_EQ(named.count(name), 1u) << "a case plays a row the table lacks: " << Utf8FromWide(name);
}

// With nothing to close the installer is looked for on the first tick; in
// the usual case after the editions' first pass. Measured, for the row's
// "what the user sees".
TEST_F(OutcomeTable, HowLongTheWindowStandsWhenTheInstallerIsMissing)
{
    long long lastMs = -1;
    const Run alone = RunSwitch(UsualArguments());
    ASSERT_TRUE(alone.ended);
    LogTraceLines(alone.processId, lastMs);
    const long long aloneMs = lastMs;
    StartEdition(L"KorvaneMini.exe");
    const Run usual = RunSwitch(UsualArguments());
    ASSERT_TRUE(usual.ended);
    LogTraceLines(usual.processId, lastMs);
    std::printf("installer missing: quit at +%lld ms with nothing to close, +%lld ms with a mini edition to end\n",
                aloneMs, lastMs);
    EXPECT_GE(aloneMs, 550);
    EXPECT_LT(aloneMs, lastMs);
}

}  // namespace
