#include "installer_check_thread.h"

#include <process.h>

namespace {

struct CheckJob {
    HWND window;
    UINT message;
    WPARAM sequence;
    CString programPath;
    CString installerPath;
};

unsigned __stdcall RunCheck(void* parameter)
{
    const std::unique_ptr<CheckJob> job(static_cast<CheckJob*>(parameter));
    auto outcome = std::make_unique<InstallerCheckOutcome>(CheckInstallerTrust(job->programPath, job->installerPath));
    if (::PostMessageW(job->window, job->message, job->sequence, reinterpret_cast<LPARAM>(outcome.get())))
        static_cast<void>(outcome.release());  // the window owns it now, through the message
    return 0;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): owned by the posted message, see above
}

}  // namespace

bool StartInstallerCheckThread(HWND window, UINT message, WPARAM sequence, const CString& programPath,
                               const CString& installerPath, DWORD& error)
{
    auto job = std::make_unique<CheckJob>(CheckJob{window, message, sequence, programPath, installerPath});
    // The C runtime's own start, not CreateThread: the check uses its heap.
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &RunCheck, job.get(), 0, nullptr);
    if (thread == 0) {
        error = ::GetLastError();
        return false;
    }
    static_cast<void>(job.release());  // the thread owns it now
    // Nobody waits for the thread: its message is its only answer.
    // The runtime hands the thread's handle back as a number.
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));  // NOLINT(performance-no-int-to-ptr)
    return true;
}

std::unique_ptr<InstallerCheckOutcome> TakeInstallerCheckOutcome(LPARAM lParam)
{
    // The message carries the outcome's address in its lParam.
    return std::unique_ptr<InstallerCheckOutcome>(
        reinterpret_cast<InstallerCheckOutcome*>(lParam));  // NOLINT(performance-no-int-to-ptr)
}
