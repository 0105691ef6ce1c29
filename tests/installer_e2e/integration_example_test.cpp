// The integrators' example (docs/examples/start_classic_switch.h, shown in
// docs/integrating.md), compiled into a stand-in of the mini edition that
// starts ClassicSwitch with it, as the product would: folders with spaces,
// Chinese names and trailing backslashes arrive whole, and the switch ends
// the mini edition, installs into the folder and starts the classic edition
// from it.
#include "installer_scene.h"

#include "support/test_paths.h"
#include "support/text_files.h"
#include "exe_name_match.h"
#include "process_utils.h"

#include <cstdio>
#include <string>

namespace {

struct ExampleCase {
    const char* label;
    const wchar_t* installerFolder;  // {R}: the scene's root; as the mini edition passes it
    const wchar_t* installFolder;
    const wchar_t* scale;
};

// 下载 文件: downloads folder; 程序\经典 版: programs\classic edition.
const ExampleCase kExamples[] = {
    {"SpacesAndATrailingBackslash", L"{R}\\Down loads\\", L"{R}\\Program Files\\Korvane\\", L"1.5"},
    {"ChineseNamesAndTrailingBackslashes", L"{R}\\\u4E0B\u8F7D \u6587\u4EF6\\",
     L"{R}\\\u7A0B\u5E8F\\\u7ECF\u5178 \u7248\\", L"1"},
    {"NoTrailingBackslash", L"{R}\\Installer", L"{R}\\Classic Edition", L"1.25"},
    {"TheDefaultScaleAuto", L"{R}\\Installer", L"{R}\\Classic Edition", L"auto"},
};

class IntegrationExample : public InstallerScene, public testing::WithParamInterface<ExampleCase> {};

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

TEST_P(IntegrationExample, StartsAWholeSwitch)
{
    const ExampleCase& c = GetParam();
    const std::wstring installerFolder = InRoot(c.installerFolder);
    const std::wstring installFolder = InRoot(c.installFolder);
    const std::wstring installer = WithoutTrailingBackslash(installerFolder) + L"\\Korvane Setup.exe";
    PlaceInstaller(installer);
    ChildProcess& gallery = StartEdition(L"KorvaneGallery.exe");

    // The mini edition: the example, under the mini edition's name.
    const std::wstring miniFolder = m_root + L"\\Mini Edition";
    ASSERT_TRUE(CreateFolders(miniFolder));
    ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_mini_launcher.exe").c_str(),
                            (miniFolder + L"\\KorvaneMini.exe").c_str(), FALSE));
    const std::wstring values[] = {
        ProgramUnderTestPath(), installerFolder, L"Korvane Setup.exe", L"KorvaneMini.exe", L"KorvaneGallery.exe",
        installFolder,          c.scale};
    std::string launch;
    for (const std::wstring& value : values)
        launch += Utf8FromWide(value) + "\n";
    ASSERT_TRUE(WriteTextFile(miniFolder + L"\\launch.txt", launch));

    DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    ChildProcess& mini = Start(Quoted(miniFolder + L"\\KorvaneMini.exe"), L"KorvaneMini.exe");
    // The mini edition is ended by the switch: exit code 0, not its own 7.
    EXPECT_TRUE(mini.Wait(20000));
    EXPECT_TRUE(EndsWithCode(mini, 0));
    EXPECT_TRUE(EndsWithCode(gallery, 0));
    EXPECT_EQ(ReadTextLines(miniFolder + L"\\launched.txt"), std::vector<std::wstring>{L"started"});

    // The switch goes on after the mini edition; its trace says when it ends.
    std::vector<TraceLine> trace;
    for (int i = 0; i < 300; ++i) {
        for (const DebugOutputMonitor::Message& message : monitor.Messages()) {
            if (message.text.rfind("ClassicSwitch +", 0) == 0) {
                trace = SwitchTrace(monitor.Messages(), message.processId);
                break;
            }
        }
        if (!trace.empty() && trace.back().text.rfind("quit: ", 0) == 0)
            break;
        ::Sleep(100);
    }
    SCOPED_TRACE(TraceListing(trace));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back().text, "quit: classic edition running");

    // The installer was run once, silently, into the folder as given; the
    // classic edition runs from there.
    EXPECT_EQ(InstallerCalls(installer).size(), 1u);
    const std::vector<std::wstring> into = InstalledInto(installer);
    ASSERT_EQ(into.size(), 1u);
    EXPECT_EQ(WithoutTrailingBackslash(into[0]), WithoutTrailingBackslash(installFolder));
    const std::vector<std::wstring> starts = ClassicStarts(WithoutTrailingBackslash(installFolder));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(IsProcessRunning(L"Korvane.exe"));
    std::printf("%s: %s\n", c.label, TraceListing(trace).c_str());
}

INSTANTIATE_TEST_SUITE_P(Folders, IntegrationExample, testing::ValuesIn(kExamples), CaseLabel());

}  // namespace
