#include "installer_scene.h"

#include "support/settings_file.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "process_utils.h"

namespace {

// Keeps everything before the last backslash; a path with no backslash comes back whole, since
// find_last_of gives npos and substr(0, npos) takes all of it.
std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

// The next search starts after the text just put in, so a replacement that contains from is not
// replaced again; e.g. "\" to "/" turns "C:\a\b" into "C:/a/b".
std::wstring ReplaceAll(std::wstring text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::vector<std::wstring> InstallerCalls(const std::wstring& installerPath)
{
    return ReadTextLines(FolderOf(installerPath) + L"\\installer_calls.txt");
}

std::vector<std::wstring> InstalledInto(const std::wstring& installerPath)
{
    return ReadTextLines(FolderOf(installerPath) + L"\\installed_into.txt");
}

std::vector<std::wstring> ClassicStarts(const std::wstring& installFolder)
{
    return ReadTextLines(installFolder + L"\\classic_started.txt");
}

// With no backslash, npos + 1 wraps to 0 and the whole path is returned.
std::wstring FileName(const std::wstring& path)
{
    return path.substr(path.find_last_of(L'\\') + 1);
}

void InstallerScene::SetUp()
{
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    // The process id keeps test processes that run side by side apart; DeleteTree then clears
    // whatever an earlier run with the same id left behind.
    m_root = std::wstring(temp) + L"cs-installer-e2e-" + std::to_wstring(::GetCurrentProcessId());
    DeleteTree(m_root);
    ASSERT_TRUE(CreateFolders(m_root));
    ASSERT_TRUE(CreateSettingsFile());
    m_settingsFile = SettingsFilePath();
    // Korvane.exe is always on the list to end at TearDown, and any copy already running is ended
    // before the test begins.
    m_namesToEnd.push_back(L"Korvane.exe");
    EndProcessesNamed(L"Korvane.exe");
}

void InstallerScene::TearDown()
{
    m_started.clear();  // ends what the test started, watchdogs first
    // Every noted name is ended, duplicates included, which also catches processes that the
    // started programs started in turn.
    for (const std::wstring& name : m_namesToEnd)
        EndProcessesNamed(name.c_str());
    DeleteTree(m_root);
    ::DeleteFileW(m_settingsFile.c_str());
}

void InstallerScene::PlaceInstaller(const std::wstring& path, unsigned delayMs)
{
    ASSERT_TRUE(CreateFolders(FolderOf(path)));
    ASSERT_TRUE(::CopyFileW(TestProgramPath(L"korvane_setup.exe").c_str(), path.c_str(), FALSE));
    ASSERT_TRUE(WriteTextFile(FolderOf(path) + L"\\install_delay_ms.txt", std::to_string(delayMs)));
    // An installer still working when the test ends is ended with the rest.
    m_namesToEnd.push_back(FileName(path));
}

std::wstring InstallerScene::PlaceStandIn(const std::wstring& folder, const std::wstring& exeName)
{
    const std::wstring path = m_root + L"\\" + folder + L"\\" + exeName;
    const wchar_t* standIn = exeName == L"Korvane.exe" ? L"gui_classic.exe" : L"gui_idle.exe";
    EXPECT_TRUE(CreateFolders(FolderOf(path)));
    EXPECT_TRUE(::CopyFileW(TestProgramPath(standIn).c_str(), path.c_str(), FALSE));
    return path;
}

ChildProcess& InstallerScene::Start(const std::wstring& commandLine, const std::wstring& exeName)
{
    m_namesToEnd.push_back(exeName);
    // Each process is held by unique_ptr, so the reference returned stays valid while the vector
    // grows.
    m_started.push_back(std::make_unique<ChildProcess>(commandLine));
    EXPECT_TRUE(m_started.back()->Started()) << AnsiFromWide(commandLine);
    return *m_started.back();
}

void InstallerScene::HoldInstaller(unsigned ms)
{
    const std::wstring marker = m_root + L"\\holding.txt";
    Start(L"\"" + TestProgramPath(L"file_holder.exe") + L"\" \"" + UsualInstaller() + L"\" " + std::to_wstring(ms) +
              L" \"" + marker + L"\"",
          L"file_holder.exe");
    // A Windows program on purpose: Linux processes ignore Wine's share modes.
    for (int i = 0; i < 500 && ::GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(10);
    // The holder writes the marker once it holds the file; the loop above waits up to 500 × 10 ms
    // = 5 s for it.
    ASSERT_NE(::GetFileAttributesW(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the holder never held the file";
}

ChildProcess& InstallerScene::StartEdition(const std::wstring& exeName)
{
    return Start(Quoted(PlaceStandIn(L"Running", exeName)) + L" 60000", exeName);
}

InstallerScene::Run InstallerScene::RunSwitch(const std::wstring& arguments, const WhileRunning& whileRunning,
                                              const std::wstring* environment)
{
    Run run;
    DebugOutputMonitor monitor;
    EXPECT_TRUE(monitor.Listening());
    const ULONGLONG started = ::GetTickCount64();
    ChildProcess program(Quoted(m_program.empty() ? ProgramUnderTestPath() : m_program) + L" " + arguments, nullptr,
                         environment);
    EXPECT_TRUE(program.Started());
    // On a failed start, run keeps ended false and exitCode 99, so the tests' checks on ended
    // fail.
    if (!program.Started())
        return run;
    run.processId = program.Id();
    if (whileRunning)
        whileRunning(program, monitor);
    run.ended = program.Wait(60000, &run.exitCode);
    run.wallMs = ::GetTickCount64() - started;
    // Flushing before reading keeps the lines written just before the exit; filtering by id drops
    // debug output from every other process.
    EXPECT_TRUE(monitor.Flush(10000)) << "the trace's last lines did not reach the monitor";
    run.trace = SwitchTrace(monitor.Messages(), program.Id());
    return run;
}

std::wstring InstallerScene::UsualArguments(const std::wstring& leftOut) const
{
    const std::pair<const wchar_t*, std::wstring> options[] = {
        {L"--TempDir", FolderOf(UsualInstaller())}, {L"--AppName", FileName(UsualInstaller())},
        {L"--MiniName", L"KorvaneMini.exe"},        {L"--GalleryName", L"KorvaneGallery.exe"},
        {L"--LocalPath", UsualInstallFolder()},
    };
    std::wstring arguments;
    for (const auto& option : options) {
        // E.g. leftOut "--AppName" gives the other four options with their values quoted,
        // separated by single spaces; an empty leftOut matches no option, so all five are given.
        if (option.first != leftOut)
            arguments += std::wstring(arguments.empty() ? L"" : L" ") + option.first + L" " + Quoted(option.second);
    }
    return arguments;
}

std::wstring InstallerScene::InRoot(const std::wstring& pattern) const
{
    // E.g. with root C:\T\x, "{R/}/a" becomes "C:/T/x/a" and "{R}\a" becomes "C:\T\x\a".
    return ReplaceAll(ReplaceAll(pattern, L"{R/}", ReplaceAll(m_root, L"\\", L"/")), L"{R}", m_root);
}
