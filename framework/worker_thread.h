#pragma once
#include "win32_base.h"

#include <memory>
#include <process.h>

// A worker thread that shares nothing with the window: it owns its job (the
// copies it works on) and hands its whole outcome over in one posted
// message, whose lParam owns it. Nobody waits for the thread.

namespace worker_detail {
template <class Job>
struct Launch {
    std::unique_ptr<Job> job;
    void (*run)(std::unique_ptr<Job>);
};

template <class Job>
unsigned __stdcall Trampoline(void* parameter)
{
    std::unique_ptr<Launch<Job>> launch(static_cast<Launch<Job>*>(parameter));
    launch->run(std::move(launch->job));
    return 0;
}
}  // namespace worker_detail

// Starts run(job) on a thread of its own. False when no thread could be
// started; error is then the system's code, and the job is freed here.
template <class Job>
bool StartWorkerThread(std::unique_ptr<Job> job, void (*run)(std::unique_ptr<Job>), DWORD& error)
{
    auto launch = std::make_unique<worker_detail::Launch<Job>>(worker_detail::Launch<Job>{std::move(job), run});
    // The C runtime's own start, not CreateThread: the job uses its heap.
    const uintptr_t thread = ::_beginthreadex(nullptr, 0, &worker_detail::Trampoline<Job>, launch.get(), 0, nullptr);
    if (thread == 0) {
        error = ::GetLastError();
        return false;
    }
    static_cast<void>(launch.release());  // the thread owns it now
    // The runtime hands the thread's handle back as a number.
    ::CloseHandle(reinterpret_cast<HANDLE>(thread));  // NOLINT(performance-no-int-to-ptr)
    return true;
}

// Posts message to window with lParam owning outcome. True when posted: the
// message owns it then. False when the window is gone: outcome is still the
// caller's, to free or to report.
template <class Outcome>
bool PostOwnedOutcome(HWND window, UINT message, WPARAM wParam, std::unique_ptr<Outcome>& outcome)
{
    if (!::PostMessageW(window, message, wParam, reinterpret_cast<LPARAM>(outcome.get())))
        return false;
    static_cast<void>(outcome.release());  // the message owns it now
    return true;  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): owned by the posted message, see above
}

// Takes the outcome that a message of PostOwnedOutcome carries.
template <class Outcome>
std::unique_ptr<Outcome> TakeOwnedOutcome(LPARAM lParam)
{
    return std::unique_ptr<Outcome>(reinterpret_cast<Outcome*>(lParam));  // NOLINT(performance-no-int-to-ptr)
}
