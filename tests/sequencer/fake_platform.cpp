/*
 * Stands in for the platform behind SwitchPorts, with every time read from the shared
 * FakeTimerQueue. A process is alive on the half-open span [startMs, endMs), and ending it or a
 * program start changes that span or adds to the process list. Files are entries with a present
 * flag, which removals clear unless the file is sticky. Each action the switch takes is appended
 * to the event list with the clock's current millisecond, while paths asked about and trace lines
 * go to lists of their own for tests to read.
 */
#include "fake_platform.h"

#include "exe_name_match.h"

#include <ostream>

// Lets gtest print a SwitchEvent, with every character above ASCII shown as '?'.
void PrintTo(const SwitchEvent& event, std::ostream* os)
{
    std::string narrow;
    for (wchar_t ch : event.what)
        narrow += ch < 128 ? static_cast<char>(ch) : '?';
    *os << "{" << event.ms << " ms, \"" << narrow << "\"}";
}

namespace {
// Splits at the last backslash or slash: "C:\\Temp\\Setup.exe" gives "Setup.exe", and a name with
// neither comes back whole.
std::wstring FileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
}  // namespace

void FakePlatform::AddProcess(const std::wstring& exeName, long long startMs, long long endMs, bool endable,
                              const std::wstring& imagePath)
{
    m_processes.push_back(Process{exeName, startMs, endMs, endable, imagePath});
}

void FakePlatform::FailStart(const std::wstring& file, INT_PTR code, DWORD error)
{
    m_failingStarts.push_back(FailingStart{file, code, error});
}

void FakePlatform::FailRemoval(const std::wstring& path, DWORD error)
{
    m_failingRemovals.emplace_back(path, error);
}

void FakePlatform::OnStart(const std::wstring& file, long long delayMs, long long runMs)
{
    m_startRules.push_back(StartRule{file, delayMs, runMs});
}

void FakePlatform::AddFile(const std::wstring& path, DWORD attributes, bool sticky)
{
    // A file is present when added, until a removal clears it.
    m_files.push_back(File{path, attributes, sticky, true});
}

// The first entry with exactly this path wins; the comparison is case-sensitive.
FakePlatform::File* FakePlatform::FindFile(const std::wstring& path)
{
    for (File& file : m_files) {
        if (file.path == path)
            return &file;
    }
    return nullptr;
}

bool FakePlatform::FileExists(const std::wstring& path) const
{
    for (const File& file : m_files) {
        if (file.path == path)
            return file.present;
    }
    return false;
}

// Half-open: a process from 0 to 1200 is alive at 1199 but not at 1200, and an endMs of kForever
// never comes.
bool FakePlatform::Alive(const Process& process) const
{
    const long long now = m_timers.Now();
    return process.startMs <= now && now < process.endMs;
}

// The asked name is lowered once and matched against each stored name by ExeNameMatches.
bool FakePlatform::IsAlive(const std::wstring& exeName) const
{
    const std::wstring lowered = AsciiLowerCase(exeName.c_str());
    for (const Process& process : m_processes) {
        if (Alive(process) && ExeNameMatches(lowered, process.exeName.c_str()))
            return true;
    }
    return false;
}

bool FakePlatform::IsRunning(const wchar_t* exeName)
{
    // A null name is simply not running.
    return exeName && IsAlive(exeName);
}

void FakePlatform::EndProcesses(const wchar_t* exeName)
{
    // The end is recorded before matching, so it shows even when no process matches.
    Record(L"end " + std::wstring(exeName));
    const std::wstring lowered = AsciiLowerCase(exeName);
    for (Process& process : m_processes) {
        // Setting endMs to now makes Alive false at once, since now < endMs no longer holds.
        // Processes that are not endable keep running.
        if (process.endable && Alive(process) && ExeNameMatches(lowered, process.exeName.c_str()))
            process.endMs = m_timers.Now();
    }
}

bool FakePlatform::GetDocumentsFolder(CString& folder)
{
    if (!m_hasDocuments)
        return false;
    folder = m_documents.c_str();
    return true;
}

bool FakePlatform::PathExists(const wchar_t* path)
{
    m_pathsAsked.push_back(path);
    return FileExists(path);
}

// A FailRemoval rule for the path wins over the file's state. A missing or already removed file
// gives ERROR_FILE_NOT_FOUND, and a sticky file stays present, so the next PathExists is still
// true.
RemoveResult FakePlatform::RemoveFile(const wchar_t* path)
{
    m_pathsAsked.push_back(path);
    Record(L"remove " + std::wstring(path));
    for (const auto& failing : m_failingRemovals) {
        if (failing.first == path)
            return RemoveResult{failing.second};
    }
    File* file = FindFile(path);
    if (!file || !file->present)
        return RemoveResult{ERROR_FILE_NOT_FOUND};
    if (!file->sticky)
        file->present = false;
    return RemoveResult{ERROR_SUCCESS};
}

DWORD FakePlatform::GetAttributes(const wchar_t* path)
{
    const File* file = FindFile(path);
    return file && file->present ? file->attributes : INVALID_FILE_ATTRIBUTES;
}

// When one file is given several codes, StartProcess keeps the last.
void FakePlatform::ExitCodeOf(const std::wstring& file, DWORD code)
{
    m_exitCodes.emplace_back(file, code);
}

StartResult FakePlatform::ShellOpen(const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                                    const wchar_t* folder, int showCommand)
{
    Record(L"start " + std::wstring(file) + L" | " + (parameters ? parameters : L"(none)") + L" | " + verb + L" " +
           std::to_wstring(showCommand) + (folder ? L" | in " + std::wstring(folder) : L""));
    // With no callback set, the start counts as not held.
    m_heldAtStarts.push_back(m_held && m_held());
    return StartProcess(file);
}

// The request is kept before the worker error is checked, so LastStartRequest also shows a start
// that could not be handed over. The text "open 64" matches how a direct start is recorded.
bool FakePlatform::BeginInstallerStart(const InstallerStartRequest& request, DWORD& error)
{
    // Recorded as the start is asked for, in the same words as a direct start.
    Record(L"start " + request.file.Str() + L" | " + request.parameters.Str() + L" | open 64");
    m_heldAtStarts.push_back(m_held && m_held());
    m_startRequest = request;
    if (m_workerError != ERROR_SUCCESS) {
        error = m_workerError;
        return false;
    }
    if (m_onInstallerStart)
        m_onInstallerStart();
    return true;
}

// The first process the start adds becomes the started installer, with id 1000 plus its index: a
// process added at index 2 gives 1002. A failed start, or a rule that adds nothing, leaves the id
// as InstallerStartAnswer starts it.
InstallerStartAnswer FakePlatform::CarryOutInstallerStart()
{
    const size_t before = m_processes.size();
    InstallerStartAnswer answer;
    answer.result = StartProcess(m_startRequest.file.Str());
    if (answer.result.Started() && m_processes.size() > before) {
        m_startedInstaller = before;
        answer.processId = static_cast<DWORD>(1000 + before);
    }
    return answer;
}

StartedInstallerState FakePlatform::StartedInstaller()
{
    StartedInstallerState state;
    // The index starts at the largest size_t, so nothing is known until CarryOutInstallerStart has
    // added a process.
    if (m_startedInstaller >= m_processes.size())
        return state;
    const Process& process = m_processes[m_startedInstaller];
    state.known = true;
    state.ended = m_timers.Now() >= process.endMs;
    state.exitCode = state.ended ? process.exitCode : STILL_ACTIVE;
    return state;
}

// Failing starts are checked before start rules. Each matching rule with a finite delay adds a
// process named after the file's last path part, so IsRunning finds it by executable name, and its
// full path serves as the image path. A runMs of kForever keeps endMs at kForever rather than
// adding to start. The result is 42 whatever happens.
StartResult FakePlatform::StartProcess(const std::wstring& file)
{
    for (const FailingStart& failing : m_failingStarts) {
        if (failing.file == file)
            return StartResult{failing.code, failing.error};
    }
    for (const StartRule& rule : m_startRules) {
        if (rule.file != file || rule.delayMs == kForever)
            continue;
        const long long start = m_timers.Now() + rule.delayMs;
        DWORD exitCode = 0;
        for (const auto& code : m_exitCodes) {
            if (code.first == file)
                exitCode = code.second;
        }
        m_processes.push_back(Process{FileNameOf(file), start, rule.runMs == kForever ? kForever : start + rule.runMs,
                                      true, file, exitCode});
    }
    return StartResult{42};
}

bool FakePlatform::ReadImagePath(const wchar_t* exeName, CString& path)
{
    const std::wstring lowered = AsciiLowerCase(exeName);
    for (const Process& process : m_processes) {
        // The first alive process of that name with a readable path answers.
        if (Alive(process) && !process.imagePath.empty() && ExeNameMatches(lowered, process.exeName.c_str())) {
            path = process.imagePath.c_str();
            return true;
        }
    }
    return false;
}

void FakePlatform::PostQuit(int exitCode)
{
    Record(L"quit " + std::to_wstring(exitCode));
    // Every call is recorded, but only the first sets the quit time and the exit code.
    if (!m_quitPosted) {
        m_quitPosted = true;
        m_quitMs = m_timers.Now();
        m_exitCode = exitCode;
    }
}

void FakePlatform::JumpBarToEnd()
{
    // The jump is counted and recorded before the callback runs, so anything the callback causes
    // comes after it in the events.
    ++m_barJumps;
    Record(L"bar to the end");
    if (m_onBarJump)
        m_onBarJump();
}
