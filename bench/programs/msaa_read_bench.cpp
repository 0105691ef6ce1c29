// A screen reader's read of the progress window from another process, as
// assistive technology makes it: get the client area's object
// (AccessibleObjectFromWindow) and read its value.
//   msaa_read_bench.exe [pairs] [first-read pairs]
// Each sample is the mean of five reads. The program's reads are paired with
// the same reads of a baseline popup of the same size (reader_popup.exe), in
// alternating order:
//   - a standard progress bar (msctls_progress32), whose object the system
//     makes in the reader's own process, so that no call crosses processes
//     (shown: the progress window's own object cannot do that);
//   - a window that answers with a bare object of its own through
//     LresultFromObject, as the progress window does: the platform's floor
//     of that design, against which the row is judged.
// The windows have answered before, the program's after its animation has
// ended. The last row, shown, is the first read of a window just started,
// which for the program includes starting COM and loading oleacc.dll,
// against the bare object's first read, which starts COM too.
#include "../support/bench_args.h"
#include "../support/bench_clock.h"
#include "../support/bench_paths.h"
#include "../support/sample_output.h"
#include "../support/top_window.h"
#include "support/child_process.h"
#include "support/test_paths.h"

#include <commctrl.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr wchar_t kReleaseInstaller[] = L"Local\\ClassicSwitchTests-ReleaseSlowInstaller";

// Milliseconds that one read takes; negative when it failed.
double TimeRead(HWND window)
{
    const double start = SteadyNowUs();
    IAccessible* object = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&object))) ||
        !object)
        return -1.0;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR value = nullptr;
    const HRESULT read = object->get_accValue(self, &value);
    ::SysFreeString(value);
    object->Release();
    const double elapsedMs = (SteadyNowUs() - start) / 1000.0;
    return SUCCEEDED(read) ? elapsedMs : -1.0;
}

HWND WaitForWindow(const ChildProcess& process)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (HWND window = VisibleWindowOf(process.Id()))
            return window;
        ::Sleep(5);
    }
    return nullptr;
}

enum class Target { Program, ProgressBar, BareObject };

// The window that a reader reads: the program's own or the popup's, or the
// popup's progress bar.
HWND ReadTarget(const ChildProcess& process, Target target)
{
    HWND window = WaitForWindow(process);
    if (target != Target::ProgressBar || !window)
        return window;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (HWND bar = ::FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr))
            return bar;
        ::Sleep(5);
    }
    return nullptr;
}

// The program kept busy by the tests' installer stand-in, which runs until
// released; or, for a first read, without an installer, so that it ends by
// itself soon after.
std::wstring ProgramCommand(const std::wstring& folder, bool busy)
{
    const std::wstring testPrograms = TestProgramPath(L"");
    const std::wstring installerFolder = busy ? testPrograms.substr(0, testPrograms.size() - 1) : folder;
    return Quoted(ProgramUnderTestPath()) + L" --TempDir " + Quoted(installerFolder) + L" --AppName " +
           (busy ? L"slow_installer.exe" : L"cs-bench-setup.exe") +
           L" --MiniName cs-bench-mini.exe --GalleryName cs-bench-gallery.exe --LocalPath " +
           Quoted(folder + L"\\install");
}

std::wstring PopupCommand(Target target)
{
    return Quoted(BenchProgramPath(L"reader_popup.exe")) +
           (target == Target::ProgressBar ? L" --progress" : L" --accessible");
}

// The mean of a few reads back to back, which evens out the jitter of the
// single calls that cross processes; negative when one failed.
double TimeReads(HWND window)
{
    constexpr int kReads = 5;
    double total = 0.0;
    for (int i = 0; i < kReads; ++i) {
        const double ms = TimeRead(window);
        if (ms < 0.0)
            return -1.0;
        total += ms;
    }
    return total / kReads;
}

// One pair: the program's reads and the baseline's, in the pair's order.
void ReadPair(const char* key, int pair, HWND program, HWND baseline)
{
    double p = 0.0, b = 0.0;
    if (pair % 2 == 0) {
        p = TimeReads(program);
        b = TimeReads(baseline);
    } else {
        b = TimeReads(baseline);
        p = TimeReads(program);
    }
    std::fprintf(stderr, "%s pair %d: program %.3f ms, baseline %.3f ms\n", key, pair, p, b);
    if (pair >= 0 && p > 0.0 && b > 0.0)
        PrintSample(key, p, b);
}

// Reads of windows that have answered before.
bool MeasureWarmReads(int pairs, const std::wstring& folder)
{
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseInstaller);
    ::ResetEvent(release);
    bool measured = false;
    {
        ChildProcess program(ProgramCommand(folder, true));
        ChildProcess progressPopup(PopupCommand(Target::ProgressBar));
        ChildProcess barePopup(PopupCommand(Target::BareObject));
        HWND programWindow = ReadTarget(program, Target::Program);
        HWND progressBar = ReadTarget(progressPopup, Target::ProgressBar);
        HWND bareWindow = ReadTarget(barePopup, Target::BareObject);
        if (programWindow && progressBar && bareWindow) {
            ::Sleep(6000);  // the animation has ended: the window only waits
            measured = true;
            for (int pair = -1; pair < pairs; ++pair) {  // pair -1 warms all up
                ReadPair("msaa.read.bare", pair, programWindow, bareWindow);
                ReadPair("msaa.read.control", pair, programWindow, progressBar);
            }
        }
        // A program ended while it starts another can leave that one
        // half-started under Wine: the installer is running by now.
        program.Terminate();
    }
    ::SetEvent(release);
    ::CloseHandle(release);
    return measured;
}

// The program starts no installer here (there is none), so ending it at
// once leaves nothing half-started.
double FirstRead(const std::wstring& command, Target target)
{
    ChildProcess process(command);
    HWND window = ReadTarget(process, target);
    const double ms = window ? TimeRead(window) : -1.0;
    process.Terminate();
    return ms;
}

void MeasureFirstReads(int pairs, const std::wstring& folder)
{
    for (int pair = 0; pair < pairs; ++pair) {
        double p = 0.0, b = 0.0;
        if (pair % 2 == 0) {
            p = FirstRead(ProgramCommand(folder, false), Target::Program);
            b = FirstRead(PopupCommand(Target::BareObject), Target::BareObject);
        } else {
            b = FirstRead(PopupCommand(Target::BareObject), Target::BareObject);
            p = FirstRead(ProgramCommand(folder, false), Target::Program);
        }
        std::fprintf(stderr, "msaa.first pair %d: program %.3f ms, baseline %.3f ms\n", pair, p, b);
        if (p > 0.0 && b > 0.0)
            PrintSample("msaa.first", p, b);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const int pairs = RunsArgument(argc, argv, 31);
    const int firstPairs = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 11;
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    DeclareRow({"msaa.read.bare",
                "Screen reader in another process: get the client object and read its value, against a window "
                "answering with a bare object of its own (ms)",
                Check::Ratio, 1.5, "ms", 2, ""});
    DeclareRow({"msaa.read.control",
                "The same read, against a standard progress bar (msctls_progress32) of the same size (ms)", Check::None,
                0.0, "ms", 2, ""});
    DeclareRow({"msaa.first",
                "The same read, the first of a window just started (the program starts COM and loads oleacc.dll "
                "then), against the bare object's first (ms)",
                Check::None, 0.0, "ms", 2, ""});
    const std::wstring folder = FreshWorkFolder(L"cs-bench-msaa");
    const bool measured = MeasureWarmReads(pairs, folder);
    MeasureFirstReads(firstPairs, folder);
    ::CoUninitialize();
    return measured ? 0 : 1;
}
