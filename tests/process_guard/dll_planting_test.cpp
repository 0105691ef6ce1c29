#include "process_guard/switch_runs.h"
#include "support/child_process.h"
#include "support/run_log_reader.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "exe_name_match.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// DLLs that are no KnownDLLs and that the program loads itself (gdiplus,
// dwmapi; oleacc when a screen reader asks; wintrust and crypt32 when it is
// signed and checks its installer) or that the system loads into a windowed
// program (uxtheme, version). Planted copies must never be loaded in their
// place.
const wchar_t* const kProbeDlls[] = {L"gdiplus.dll", L"dwmapi.dll",   L"oleacc.dll", L"uxtheme.dll",
                                     L"version.dll", L"wintrust.dll", L"crypt32.dll"};

// Wine's own user32 imports version.dll, so Wine's loader resolves it while
// it starts the process, before any of the program's code runs, and a copy
// beside the program wins once native DLLs are preferred. On Windows user32
// is a KnownDLL whose dependencies come from the system folder. So beside
// the program the probe is planted only where the program has a say.
bool PlantedBesideTheProgram(const wchar_t* dll)
{
    return std::wcscmp(dll, L"version.dll") != 0;
}

std::wstring ProbePath(const wchar_t* name)
{
    return WindowsPathFromUnix(CS_TEST_PROBES_DIR) + L"\\" + name;
}

// Wine prefers its own built-in DLLs; this makes it take a DLL found on the
// search path first, as Windows does, so that a planted copy would win. Wine
// reads the overrides per program name when a process starts (its
// WINEDLLOVERRIDES variable counts only where Wine itself was started).
class PreferPlantedDlls : private CNoCopy {
public:
    explicit PreferPlantedDlls(const wchar_t* programName)
        : m_key(std::wstring(L"Software\\Wine\\AppDefaults\\") + programName)
    {
        const std::wstring overrides = m_key + L"\\DllOverrides";
        for (const wchar_t* dll : kProbeDlls) {
            const std::wstring name(dll, std::wcslen(dll) - 4);  // without ".dll"
            const wchar_t order[] = L"native,builtin";
            ::RegSetKeyValueW(HKEY_CURRENT_USER, overrides.c_str(), name.c_str(), REG_SZ, order, sizeof(order));
        }
    }
    ~PreferPlantedDlls() { ::RegDeleteTreeW(HKEY_CURRENT_USER, m_key.c_str()); }

private:
    std::wstring m_key;
};

class DllPlanting : public testing::Test {
protected:
    void SetUp() override
    {
        m_appFolder = m_root.Subfolder(L"app");
        m_workFolder = m_root.Subfolder(L"work");
        for (const wchar_t* dll : kProbeDlls) {
            if (PlantedBesideTheProgram(dll)) {
                ASSERT_TRUE(CopyInto(ProbePath(dll), m_appFolder, dll));
            }
            ASSERT_TRUE(CopyInto(ProbePath(dll), m_workFolder, dll));
        }
    }

    std::vector<std::wstring> Markers() const
    {
        std::vector<std::wstring> markers = FilesEndingWith(m_appFolder, L".loaded");
        for (const std::wstring& name : FilesEndingWith(m_workFolder, L".loaded"))
            markers.push_back(L"work\\" + name);
        return markers;
    }

    ScratchFolder m_root{L"planting"};
    PreferPlantedDlls m_loaderOverrides{L"plain_dll_loader.exe"};
    PreferPlantedDlls m_programOverrides{L"ClassicSwitch.exe"};
    std::wstring m_appFolder;
    std::wstring m_workFolder;
};

// Without this the test below could pass with probes that never report: a
// program that loads by name alone picks up every copy beside it.
TEST_F(DllPlanting, ProbesReportWhenAProgramLoadsThem)
{
    ASSERT_TRUE(CopyInto(TestProgramPath(L"plain_dll_loader.exe"), m_appFolder, L"plain_dll_loader.exe"));
    std::wstring commandLine = Quoted(m_appFolder + L"\\plain_dll_loader.exe");
    for (const wchar_t* dll : kProbeDlls)
        commandLine += std::wstring(L" ") + dll;
    ChildProcess loader(commandLine, m_workFolder.c_str());
    ASSERT_TRUE(loader.Started());
    ASSERT_TRUE(loader.Wait(20000));
    EXPECT_EQ(FilesEndingWith(m_appFolder, L".loaded").size(), std::size(kProbeDlls) - 1);
}

// A copy of the program beside planted DLLs, started from a folder that holds
// more of them, runs its whole start-up (window shown, GDI+ painting, the
// desktop window manager called) and loads none of them.
TEST_F(DllPlanting, ProgramLoadsNoDllPlantedBesideItOrInItsWorkingFolder)
{
    ASSERT_TRUE(CopyInto(ProgramUnderTestPath(), m_appFolder, L"ClassicSwitch.exe"));
    const std::wstring program = m_appFolder + L"\\ClassicSwitch.exe";
    ChildProcess run(SwitchCommandLine(program, m_root.Path(), L"cs-missing-setup.exe", m_root.Path() + L"\\install"),
                     m_workFolder.c_str());
    ASSERT_TRUE(run.Started());
    EXPECT_NE(WaitForPlacedWindow(run.Id(), run.Handle(), 15000), nullptr);
    // With a missing installer a switch ends by itself soon; until the switch
    // exists the program waits for its three-minute limit, so stop it here.
    DWORD exitCode = 0;
    if (run.Wait(3000, &exitCode)) {
        EXPECT_EQ(exitCode, 0u);
    }
    run.Terminate();
    EXPECT_TRUE(Markers().empty()) << "loaded: " << testing::PrintToString(Markers());
}

// Signed, the program loads wintrust.dll and crypt32.dll to check its
// installer, from the system folder only: none of the planted copies.
TEST_F(DllPlanting, ASignedProgramChecksItsInstallerWithTheSystemsDllsOnly)
{
    ASSERT_TRUE(CopyInto(TrustFixturePath(L"ClassicSwitch-A.exe"), m_appFolder, L"ClassicSwitch.exe"));
    ASSERT_TRUE(CopyInto(TrustFixturePath(L"setup-A.exe"), m_root.Path(), L"cs-signed-setup.exe"));
    const std::wstring program = m_appFolder + L"\\ClassicSwitch.exe";
    ChildProcess run(SwitchCommandLine(program, m_root.Path(), L"cs-signed-setup.exe", m_root.Path() + L"\\install"),
                     m_workFolder.c_str());
    ASSERT_TRUE(run.Started());
    // The check runs to its end, whether or not the test root is trusted
    // in the prefix at this moment, and the run ends by itself.
    DWORD exitCode = 99;
    ASSERT_TRUE(run.Wait(30000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EndProcessesNamed(L"Korvane.exe");
    const RunLogContent log = ReadRunLog(RunLogOf(TemporaryFolder(), run.Id()));
    bool checked = false;
    for (const RunLogEntry& entry : RunLogTraceEntries(log)) {
        checked = checked || entry.text.rfind(L"installer refused: ", 0) == 0 ||
                  entry.text.rfind(L"installer verified: ", 0) == 0;
    }
    EXPECT_TRUE(checked) << RunLogListing(log);
    EXPECT_TRUE(Markers().empty()) << "loaded: " << testing::PrintToString(Markers());
}

// The modules a running process has loaded, by file name in lower case.
std::vector<std::wstring> LoadedModules(DWORD processId)
{
    std::vector<std::wstring> names;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, processId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return names;
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Module32FirstW(snapshot, &entry); more; more = ::Module32NextW(snapshot, &entry))
        names.push_back(AsciiLowerCase(entry.szModule));
    ::CloseHandle(snapshot);
    return names;
}

// Unsigned, as every development build is, the program checks nothing and
// pays nothing for the check: no thread, no trust DLL.
TEST(UnsignedProgram, LoadsNothingToCheckItsInstaller)
{
    ScratchFolder root(L"unsigned-check");
    // A signed installer that works for a second: the switch starts it and
    // waits for it, long after a check would have been made.
    ASSERT_TRUE(CopyInto(TrustFixturePath(L"setup-A.exe"), root.Path(), L"cs-signed-setup.exe"));
    ChildProcess run(
        SwitchCommandLine(ProgramUnderTestPath(), root.Path(), L"cs-signed-setup.exe", root.Path() + L"\\install"));
    ASSERT_TRUE(run.Started());
    ASSERT_NE(WaitForPlacedWindow(run.Id(), run.Handle(), 15000), nullptr);
    ::Sleep(700);
    const std::vector<std::wstring> modules = LoadedModules(run.Id());
    run.Terminate();
    EndProcessesNamed(L"cs-signed-setup.exe");
    ASSERT_FALSE(modules.empty());
    for (const wchar_t* dll : {L"wintrust.dll", L"crypt32.dll"})
        EXPECT_EQ(std::count(modules.begin(), modules.end(), dll), 0) << AnsiFromWide(dll);
}

// The same while a screen reader asks for the window's object, which makes
// the program load the accessibility library: the reader gets its answer
// from the system's copy.
// The installer stand-in that keeps a switch busy until the test lets it go.
class BusyInstaller : private CNoCopy {
public:
    static constexpr wchar_t kName[] = L"slow_installer.exe";
    BusyInstaller() { ::ResetEvent(m_release); }
    ~BusyInstaller()
    {
        ::SetEvent(m_release);
        ::CloseHandle(m_release);
        EndProcessesNamed(kName);
    }

private:
    HANDLE m_release = ::CreateEventW(nullptr, TRUE, FALSE, L"Local\\ClassicSwitchTests-ReleaseSlowInstaller");
};

TEST_F(DllPlanting, ProgramAnsweringAScreenReaderLoadsNoPlantedDll)
{
    const BusyInstaller installer;
    ASSERT_TRUE(CopyInto(ProgramUnderTestPath(), m_appFolder, L"ClassicSwitch.exe"));
    const std::wstring program = m_appFolder + L"\\ClassicSwitch.exe";
    ChildProcess run(SwitchCommandLine(program, WindowsPathFromUnix(CS_TEST_PROGRAMS_DIR), BusyInstaller::kName,
                                       m_root.Path() + L"\\install"),
                     m_workFolder.c_str());
    ASSERT_TRUE(run.Started());
    HWND window = WaitForPlacedWindow(run.Id(), run.Handle(), 15000);
    ASSERT_NE(window, nullptr);

    const std::wstring answer = m_root.Path() + L"\\reader.txt";
    ChildProcess reader(Quoted(TestProgramPath(L"msaa_reader.exe")) + L" read " + std::to_wstring(run.Id()) + L" " +
                        Quoted(answer) + L" 1 0");
    ASSERT_TRUE(reader.Started());
    EXPECT_TRUE(reader.Wait(60000));
    const std::vector<std::wstring> lines = ReadTextLines(answer);
    ASSERT_EQ(lines.size(), 1u);
    // 48: ROLE_SYSTEM_PROGRESSBAR, which only the program's own object says.
    EXPECT_NE(lines[0].find(L"\trole=48\t"), std::wstring::npos) << "no progress bar read";

    WaitUntilRunning(BusyInstaller::kName);  // a program ended while it starts one can leave it half-started
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(run.Wait(15000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(Markers().empty()) << "loaded: " << testing::PrintToString(Markers());
}

}  // namespace
