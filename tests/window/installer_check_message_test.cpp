// The window's side of the installer's check: the worker's answer arrives as
// a posted message, the window takes it, and the prepare tick that waited for
// it alone comes again at once.
#include "window_messages.h"
#include "window_fixture.h"

#include "installer_check_thread.h"

#include <memory>

namespace {

using InstallerCheckMessage = ProgressWindowTest;

// The message as the worker posts it: the sequence number and the outcome.
void PostAnswer(HWND hwnd, WPARAM sequence, InstallerCheckStatus status)
{
    auto outcome = std::make_unique<InstallerCheckOutcome>();
    outcome->result.status = status;
    ASSERT_TRUE(::PostMessageW(hwnd, WM_INSTALLER_CHECKED, sequence, reinterpret_cast<LPARAM>(outcome.release())));
}

bool StartNothing(HWND, UINT, WPARAM, const CString&, const CString&, DWORD&)
{
    return true;
}

TEST_F(InstallerCheckMessage, TheAnswerOfTheLatestRunIsTakenAndAnOlderOneDropped)
{
    CCustomWindow* window = Create();
    ASSERT_NE(window, nullptr);
    // A window whose check is started by a stand-in that posts nothing.
    window->m_installerGuard.StartChecksWith(&StartNothing);
    window->m_installerGuard.Begin(true, m_hWnd, WM_INSTALLER_CHECKED, L"C:\\Temp\\Setup.exe", 1000);
    ASSERT_EQ(window->m_installerGuard.Fact(1200).result.status, InstallerCheckStatus::Pending);
    EXPECT_EQ(window->m_installerGuard.Fact(1200).pendingMs, 200);

    PostAnswer(m_hWnd, window->m_installerGuard.Sequence() + 1, InstallerCheckStatus::Trusted);
    PumpMessages();
    EXPECT_EQ(window->m_installerGuard.Fact(1300).result.status, InstallerCheckStatus::Pending);

    PostAnswer(m_hWnd, window->m_installerGuard.Sequence(), InstallerCheckStatus::Trusted);
    PumpMessages();
    EXPECT_EQ(window->m_installerGuard.Fact(1400).result.status, InstallerCheckStatus::Trusted);
}

}  // namespace
