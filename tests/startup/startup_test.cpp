/*
 * Starts the program under test with various command lines and checks its start-up window and exit
 * codes from outside, on a 1920x1080 screen. Each test joins the quoted program path, FiveNames
 * and a scale into one command line and starts a ChildProcess. It then waits, through
 * WaitForPlacedWindow, until the window has the expected outer size, and reads its rect, style or
 * exit code. AutoScaleFollowsTheSystemDpi wraps each run in SystemDpiForNewProcesses, which writes
 * LogPixels before the start and puts it back only after the process is gone.
 */
#include "support/child_process.h"
#include "support/process_window.h"
#include "support/test_paths.h"
#include "noncopyable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program's window once start-up has placed it, or null.
HWND WaitForPlacedWindow(const ChildProcess& process, int width, int height)
{
    // Gives start-up 2.5 seconds to show and size the window. The size is the sign that placing is
    // done, so a window found earlier at another size is not taken.
    return ::WaitForPlacedWindow(process.Id(), process.Handle(), width, height, 2500);
}

// The installer folder does not exist, so no switch can start anything.
std::wstring FiveNames()
{
    // Each of the five names has a value, so the program gets past its missing-name exit and shows
    // its window. The leading space lets the text be appended straight after the quoted path.
    return L" --TempDir C:\\no-such-folder --AppName NoSetup.exe --MiniName NoMini.exe"
           L" --GalleryName NoGallery.exe --LocalPath C:/no-such-install";
}

TEST(StartUp, WindowIsSizedToTheScaleAndCentredOnTheScreen)
{
    // The expected rects below are centred on exactly this screen, so any other screen size would
    // fail every case for the wrong reason.
    ASSERT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1920) << "the tests expect a 1920x1080 screen";
    ASSERT_EQ(::GetSystemMetrics(SM_CYSCREEN), 1080);
    // Each expected rect is the scaled window centred on the screen: at 1.5 the window is 630 x
    // 171, so left is (1920 - 630) / 2 = 645 and top is (1080 - 171) / 2 = 454.5, expected as 454.
    const struct {
        const wchar_t* scale;
        RECT expected;
    } cases[] = {
        {L"", {750, 483, 1170, 597}},
        {L" --Scale 1.5", {645, 454, 1275, 625}},
        {L" --Scale 1.25", {697, 469, 1222, 611}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale argument:" << c.scale);
        ChildProcess program(Quoted(ProgramUnderTestPath()) + FiveNames() + c.scale);
        ASSERT_TRUE(program.Started());
        // The width and height come from the expected rect, e.g. 1170 - 750 = 420 and 597 - 483 =
        // 114 for the default scale.
        HWND hWnd =
            WaitForPlacedWindow(program, c.expected.right - c.expected.left, c.expected.bottom - c.expected.top);
        ASSERT_NE(hWnd, nullptr);
        RECT r{};
        ::GetWindowRect(hWnd, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_TRUE(::IsWindowVisible(hWnd));
        const LONG_PTR exStyle = ::GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
        // Only these three bits are checked; other extended styles may be set or not.
        EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE),
                  WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_CLIENTEDGE);
    }
}

// Sets the prefix's system DPI for the processes started from now on, and
// puts back what was there (or removes the value) on every path. Wine 8 reads
// the system DPI from HKCU\Control Panel\Desktop LogPixels, once in each
// process; HKCU\Software\Wine\Fonts LogPixels is only its copy.
class SystemDpiForNewProcesses : private CNoCopy {
public:
    explicit SystemDpiForNewProcesses(DWORD dpi)
    {
        // Opens the key, creating it if absent. On failure m_key stays null, so Set() is false and
        // the destructor touches nothing.
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        // size goes in and out. It limits the read to one DWORD, and a value of another type or a
        // larger size does not count as an old value, so the destructor then deletes LogPixels.
        DWORD type = 0, size = sizeof m_old;
        m_hadOld = ::RegQueryValueExW(m_key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&m_old), &size) ==
                       ERROR_SUCCESS &&
                   type == REG_DWORD;
        // The result is kept for Set(). The destructor restores or deletes the value whether or
        // not this write worked.
        m_set = ::RegSetValueExW(m_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
                ERROR_SUCCESS;
    }
    ~SystemDpiForNewProcesses()
    {
        if (!m_key)
            return;
        if (m_hadOld)
            ::RegSetValueExW(m_key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old), sizeof m_old);
        else
            ::RegDeleteValueW(m_key, kValue);
        ::RegCloseKey(m_key);
    }
    bool Set() const { return m_set; }

private:
    static constexpr const wchar_t* kValue = L"LogPixels";
    HKEY m_key = nullptr;
    DWORD m_old = 0;
    bool m_hadOld = false;
    bool m_set = false;
};

// "--Scale auto" makes the window the system DPI's size: 420 x 114 at 96 dpi,
// times 1.5 at 144 and 2 at 192, centred as any scale.
TEST(StartUp, AutoScaleFollowsTheSystemDpi)
{
    // At 192 dpi, auto gives twice 420 x 114, which is 840 x 228, placed at (1920 - 840) / 2 = 540
    // and (1080 - 228) / 2 = 426. The upper-case AUTO case expects the word to be read without
    // regard to case.
    const struct {
        DWORD dpi;
        const wchar_t* scale;
        RECT expected;
    } cases[] = {
        {96, L" --Scale auto", {750, 483, 1170, 597}},
        {144, L" --Scale auto", {645, 454, 1275, 625}},
        {192, L" --Scale AUTO", {540, 426, 1380, 654}},
        {192, L" --Scale 1", {750, 483, 1170, 597}},  // a number is taken as given, whatever the DPI
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi," << c.scale);
        // Declared before program, so program is destroyed, and ended if it still runs, before
        // this puts LogPixels back.
        const SystemDpiForNewProcesses dpi(c.dpi);
        ASSERT_TRUE(dpi.Set());
        ChildProcess program(Quoted(ProgramUnderTestPath()) + FiveNames() + c.scale);
        ASSERT_TRUE(program.Started());
        HWND hWnd =
            WaitForPlacedWindow(program, c.expected.right - c.expected.left, c.expected.bottom - c.expected.top);
        ASSERT_NE(hWnd, nullptr);
        RECT r{};
        ::GetWindowRect(hWnd, &r);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(program.Wait(20000));
    }
}

TEST(StartUp, MissingNameEndsWithExitCodeZero)
{
    // Each line lacks a name, gives one empty, or, in the last, gives TempDir twice with the
    // second one empty. Each run must end by itself with 0 within the wait; a process the
    // ChildProcess has to end would give 1.
    const wchar_t* commandLines[] = {
        L"",
        L" --Scale 1.5",
        L" --TempDir C:\\t --AppName S.exe --MiniName M.exe --GalleryName G.exe",              // no LocalPath
        L" --TempDir C:\\t --AppName S.exe --MiniName M.exe --LocalPath C:\\x",                // no GalleryName
        L" --TempDir C:\\t --AppName --MiniName M.exe --GalleryName G.exe --LocalPath C:\\x",  // empty AppName
        L" --TempDir C:\\t --TempDir --AppName S.exe --MiniName M.exe --GalleryName G.exe --LocalPath C:\\x",
    };
    for (const wchar_t* arguments : commandLines) {
        SCOPED_TRACE(testing::Message() << arguments);
        ChildProcess program(Quoted(ProgramUnderTestPath()) + arguments);
        ASSERT_TRUE(program.Started());
        DWORD exitCode = 1;
        ASSERT_TRUE(program.Wait(20000, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

TEST(StartUp, CloseRequestDestroysTheWindowAndEndsWithZero)
{
    ChildProcess program(Quoted(ProgramUnderTestPath()) + FiveNames());
    ASSERT_TRUE(program.Started());
    // 420 x 114 is the window's size at the default scale.
    HWND hWnd = WaitForPlacedWindow(program, 420, 114);
    ASSERT_NE(hWnd, nullptr);
    ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(program.Wait(20000, &exitCode));
    EXPECT_EQ(exitCode, 0u);
}

}  // namespace
