// The rows of docs/integrating.md's table "Every outcome" that the real
// program cannot play under Wine, played on the simulated clock: the trace
// of each must end with the lines its row quotes (the other rows are played
// with the real program, tests/installer_e2e/outcome_table_test.cpp). Wine
// shows no elevation prompt, so it cannot be declined there (see also
// StartOnItsWorker.ADeclinedPromptEndsTheSwitchAndGivesTheMiniEditionBack);
// the deadline is three minutes of real time.
#include "simulated_switch.h"
#include "support/outcome_table.h"
#include "support/text_files.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::wstring kInstaller = L"C:\\Temp\\Setup.exe";
const std::wstring kClassic = L"C:\\Korvane\\Korvane.exe";
const std::wstring kMiniPath = L"C:\\Mini\\KorvaneMini.exe";

struct SimulatedRow {
    const wchar_t* row;
    std::function<void(SimulatedSwitch&)> arrange;
    long long quitMs;  // when the run ends
};

TEST(OutcomeRowsOnTheSimulatedClock, TheTraceEndsWithTheRowsLines)
{
    const std::vector<OutcomeRow> rows = ReadOutcomeTable(IntegratingGuidePath());
    ASSERT_FALSE(rows.empty()) << "the table was not read from " << Utf8FromWide(IntegratingGuidePath());
    const std::vector<SimulatedRow> cases{
        {L"Installer declined",
         [](SimulatedSwitch& run) {
             run.platform.OnStart(kInstaller, 0, 1200);
             run.platform.FailStart(kInstaller, SE_ERR_ACCESSDENIED, ERROR_CANCELLED);
             run.startAnswerMs = 40000;  // the user thought about it
         },
         40600 + 500},
        {L"Deadline, the classic edition never runs",
         [](SimulatedSwitch& run) {
             run.platform.OnStart(kInstaller, 0, 1200);
             run.platform.OnStart(kClassic, kForever, kForever);
         },
         180000},
        {L"Deadline, the installer still runs",
         [](SimulatedSwitch& run) { run.platform.OnStart(kInstaller, 0, kForever); }, 180000},
    };
    for (const SimulatedRow& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.row));
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const OutcomeRow& r) { return r.name == c.row; });
        ASSERT_NE(row, rows.end()) << "no such row in the table";
        SimulatedSwitch run;
        run.platform.SetDocumentsFolder(L"C:\\Users\\me\\Documents");
        run.platform.AddFile(kInstaller, FILE_ATTRIBUTE_ARCHIVE);
        run.platform.AddProcess(L"KorvaneMini.exe", 0, kForever, true, kMiniPath);
        c.arrange(run);
        run.Run(400000);
        EXPECT_EQ(run.platform.QuitMs(), c.quitMs);
        const OutcomeValues values{{L"TempDir", run.tempDir.Str()},
                                   {L"AppName", run.appName.Str()},
                                   {L"LocalPath", run.localPath.Str()},
                                   {L"MiniName", run.miniName.Str()},
                                   {L"GalleryName", run.galleryName.Str()}};
        EXPECT_EQ(CompareWithRow(*row, run.platform.TraceLines(), values), "");
    }
}

}  // namespace
