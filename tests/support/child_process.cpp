/*
 * Starts, waits for and ends test child processes with CreateProcessW, and counts other processes
 * by executable name through a Toolhelp snapshot. A ChildProcess owns the process handle. It holds
 * the thread handle only while it is needed: it is closed at once for a running start, and kept
 * until Resume for a suspended one. The free functions build a child's environment block and poll
 * every 100 ms, for up to 50 rounds, for processes to appear or go.
 */
#include "child_process.h"

#include "exe_name_match.h"
#include "process_utils.h"
#include "scoped_handle.h"

#include <tlhelp32.h>

#include <cwchar>
#include <vector>

ChildProcess::ChildProcess(const std::wstring& commandLine, const wchar_t* workingDir, const std::wstring* environment)
{
    // CreateProcessW may write into its command line, so it gets a NUL-terminated copy rather than
    // the string's own buffer.
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    void* block = environment ? const_cast<wchar_t*>(environment->c_str()) : nullptr;
    // CREATE_UNICODE_ENVIRONMENT is needed because the block holds wide characters. With a null
    // block the child inherits this process's environment.
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, block,
                          workingDir, &startup, &m_info)) {
        // Zeroed on failure, so Started() is false and the destructor has nothing to close.
        m_info = PROCESS_INFORMATION{};
        return;
    }
    ::CloseHandle(m_info.hThread);
    m_info.hThread = nullptr;
}

ChildProcess::ChildProcess(const std::wstring& commandLine, Suspended, SECURITY_ATTRIBUTES* processAttributes)
{
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // The thread handle is kept here, because Resume needs it to let the first thread run.
    if (!::CreateProcessW(nullptr, buffer.data(), processAttributes, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &m_info))
        m_info = PROCESS_INFORMATION{};
}

void ChildProcess::Resume()
{
    // Does nothing when the start failed or Resume already ran, since the thread handle is then
    // null.
    if (!m_info.hThread)
        return;
    ::ResumeThread(m_info.hThread);
    ::CloseHandle(m_info.hThread);
    m_info.hThread = nullptr;
}

ChildProcess::~ChildProcess()
{
    if (m_info.hThread)
        ::CloseHandle(m_info.hThread);
    if (m_info.hProcess) {
        // A process still running is ended with exit code 1, which a test expecting 0 can tell
        // apart. Waiting up to 5 seconds lets it go before its handle closes.
        if (Running()) {
            ::TerminateProcess(m_info.hProcess, 1);
            ::WaitForSingleObject(m_info.hProcess, 5000);
        }
        ::CloseHandle(m_info.hProcess);
    }
}

bool ChildProcess::Wait(DWORD timeoutMs, DWORD* exitCode)
{
    // Returns false both when there is no process and when it still runs after timeoutMs. exitCode
    // is written only when it returns true.
    if (!m_info.hProcess || ::WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    if (exitCode)
        ::GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

bool ChildProcess::Running() const
{
    return m_info.hProcess && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

void ChildProcess::Terminate()
{
    if (Running()) {
        ::TerminateProcess(m_info.hProcess, 1);
        ::WaitForSingleObject(m_info.hProcess, 5000);
    }
}

std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + text + L"\"";
}

std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& variables)
{
    // Tells whether an environment entry is NAME=... for a variable given. It compares the name
    // and its '=' without regard to case, so with TEMP given, both TEMP=x and Temp=x are dropped.
    const auto overridden = [&variables](const std::wstring& entry) {
        for (const auto& variable : variables) {
            const std::wstring prefix = variable.first + L"=";
            if (entry.size() >= prefix.size() &&
                ::CompareStringOrdinal(entry.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                       static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL)
                return true;
        }
        return false;
    };
    std::wstring block;
    wchar_t* strings = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = strings; entry && *entry; entry += std::wcslen(entry) + 1) {
        if (!overridden(entry))
            block.append(entry).push_back(L'\0');
    }
    ::FreeEnvironmentStringsW(strings);
    // The new values go after the kept entries, as one NUL-terminated name=value each.
    for (const auto& variable : variables)
        block.append(variable.first + L"=" + variable.second).push_back(L'\0');
    block.push_back(L'\0');  // with the string's own terminator: the block's double NUL
    return block;
}

void EndProcessesNamed(const wchar_t* exeName)
{
    // Runs up to 50 rounds, 100 ms apart, and returns as soon as no such process is seen.
    for (int i = 0; i < 50 && IsProcessRunning(exeName); ++i) {
        KillProcessByName(exeName);
        ::Sleep(100);
    }
}

bool EndsWithCode(ChildProcess& process, DWORD exitCode)
{
    DWORD code = 0;
    return process.Wait(5000, &code) && code == exitCode;
}

namespace {
size_t CountProcessesNamed(const wchar_t* exeName)
{
    // When the snapshot fails the count is 0, so WaitUntilRunningCount keeps polling and then
    // gives up.
    ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid())
        return 0;
    const std::wstring lowered = AsciiLowerCase(exeName);
    size_t count = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        count += ExeNameMatches(lowered, entry.szExeFile) ? 1 : 0;
    return count;
}
}  // namespace

bool WaitUntilRunningCount(const wchar_t* exeName, size_t count)
{
    for (int i = 0; i < 50; ++i) {
        // The test is at least count, not exactly count: processes of that name that were already
        // running also count.
        if (CountProcessesNamed(exeName) >= count)
            return true;
        ::Sleep(100);
    }
    return false;
}

bool WaitUntilRunning(const wchar_t* exeName)
{
    for (int i = 0; i < 50; ++i) {
        if (IsProcessRunning(exeName))
            return true;
        ::Sleep(100);
    }
    return false;
}
