#include "installer_check_thread.h"

#include "worker_thread.h"

namespace {

struct CheckJob {
    HWND window;
    UINT message;
    WPARAM sequence;
    CString programPath;
    CString installerPath;
};

// A window gone by the time the check answers frees the outcome here, and
// the installer it held with it.
void RunCheck(std::unique_ptr<CheckJob> job)
{
    auto outcome = std::make_unique<InstallerCheckOutcome>(CheckInstallerTrust(job->programPath, job->installerPath));
    PostOwnedOutcome(job->window, job->message, job->sequence, outcome);
}

}  // namespace

bool StartInstallerCheckThread(HWND window, UINT message, WPARAM sequence, const CString& programPath,
                               const CString& installerPath, DWORD& error)
{
    return StartWorkerThread(
        std::make_unique<CheckJob>(CheckJob{window, message, sequence, programPath, installerPath}), &RunCheck, error);
}

std::unique_ptr<InstallerCheckOutcome> TakeInstallerCheckOutcome(LPARAM lParam)
{
    return TakeOwnedOutcome<InstallerCheckOutcome>(lParam);
}
