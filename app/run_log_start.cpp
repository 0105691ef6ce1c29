/*
 * Opens the run's log, writes its opening lines from facts read off the system and the window, and
 * writes the closing line with the exit code. A failure to open the log or to write a line is
 * passed to the window's trace, when there is a window.
 */
#include "run_log_start.h"

#include "version.h"  // written by CMake from the project's version
#include "custom_window.h"
#include "window_switch_ports.h"
#include "run_log_file.h"
#include "run_log_header.h"

namespace {

// The true version: GetVersionExW answers as the manifest allows, not as
// the system is. ntdll is always loaded, so nothing is loaded by asking.
OSVERSIONINFOW WindowsVersion()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto getVersion = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    // When RtlGetVersion cannot be found, the version fields stay zero.
    if (getVersion)
        getVersion(&version);
    return version;
}

bool Windows64()
{
    // A 64-bit build can only run on 64-bit Windows. A 32-bit build asks whether it runs under
    // WOW64, and a failed call counts as 32-bit.
    if (sizeof(void*) == 8)
        return true;
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

int ScreenDpi()
{
    HDC screen = ::GetDC(nullptr);
    if (!screen)
        return 0;
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

void TraceLogProblem(const CString& problem, CCustomWindow* window)
{
    if (!window)
        return;
    CWindowSwitchPorts(*window).Trace(RunLogNotWrittenLine(problem));
}

void Write(RunLog& log, const CString& text, CCustomWindow* window)
{
    const CString problem = WriteRunLogLine(log, nullptr, text);
    // Each line that fails is traced on its own, so one failing log can yield several trace lines.
    if (!problem.IsEmpty())
        TraceLogProblem(problem, window);
}

}  // namespace

RunFacts ReadRunFacts(const CCustomWindow* window, const wchar_t* commandLine)
{
    const OSVERSIONINFOW version = WindowsVersion();
    // Prefixing L"" makes the adjacent version literal a wide string.
    return RunFacts{L"" CS_VERSION_TEXT,
                    static_cast<unsigned>(sizeof(void*) * 8),
                    ::GetCurrentProcessId(),
                    version.dwMajorVersion,
                    version.dwMinorVersion,
                    version.dwBuildNumber,
                    Windows64(),
                    commandLine,
                    window,
                    ::GetSystemMetrics(SM_CXSCREEN),
                    ::GetSystemMetrics(SM_CYSCREEN),
                    ScreenDpi()};
}

void StartRunLog(RunLog& log, const wchar_t* commandLine, CCustomWindow* window, const wchar_t* windowLine)
{
    const RunFacts facts = ReadRunFacts(window, commandLine);
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const CString problem = OpenRunLog(log, now, ::GetCurrentProcessId());
    // When the log cannot be opened, no lines are written, the window is not pointed at the log,
    // and no old logs are removed.
    if (!problem.IsEmpty()) {
        TraceLogProblem(problem, window);
        return;
    }
    for (int line = 0; line < kRunLogHeaderLines; ++line)
        Write(log, RunLogHeaderLine(facts, line), window);
    Write(log, windowLine, window);
    // The window is pointed at the log only after the opening lines, so its trace lines come after
    // them.
    if (window)
        window->m_pRunLog = &log;
    // After the run's own log exists: it counts among those kept.
    RemoveOldRunLogs(log);
}

void EndRunLog(RunLog& log, int exitCode)
{
    CString line(L"ended with exit code ");
    line += SignedDecimalString(exitCode);
    // Any problem that this write returns is dropped, not traced.
    WriteRunLogLine(log, nullptr, line);
}
