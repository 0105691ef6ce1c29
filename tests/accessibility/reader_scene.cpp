/*
 * Builds the test scenes for the screen-reader tests. BusySwitch starts the program under test,
 * pointing its installer at a process it waits on through a named event, and finds the program's
 * placed window. ReaderRun starts a reader program against a process id, writing to a temp file.
 * On Finish, or while polling in WaitForLine, that file is reread and parsed into ReaderLine
 * records of a kind plus key=value fields. Readers lists the reader builds to run, and UniqueName
 * keeps temp names apart between calls and processes.
 */
#include "reader_scene.h"

#include "support/process_window.h"
#include "support/test_paths.h"
#include "support/text_files.h"

#include <cwchar>

namespace {
constexpr wchar_t kInstaller[] = L"slow_installer.exe";
constexpr wchar_t kReleaseInstaller[] = L"Local\\ClassicSwitchTests-ReleaseSlowInstaller";

std::wstring UniqueName(const wchar_t* tag)
{
    // Static and per process: with the process id and tick count it keeps two calls in the same
    // tick apart, e.g. tag "read" gives "cs-a11y-read-<pid>-<ticks>-1", then "-2".
    static unsigned counter = 0;
    return std::wstring(L"cs-a11y-") + tag + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(++counter);
}

std::wstring TempPath(const std::wstring& name)
{
    wchar_t temp[MAX_PATH + 1];
    // The returned length excludes the terminator and the path ends in a backslash, so the name is
    // appended directly; on failure the length is 0 and only the bare name is returned.
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    return std::wstring(temp, length) + name;
}
}  // namespace

BusySwitch::BusySwitch(const wchar_t* tag, Start start)
{
    // Manual-reset event; if it already exists CreateEventW opens it in its current state, hence
    // the reset so the installer waits until the destructor signals it.
    m_release = ::CreateEventW(nullptr, TRUE, FALSE, kReleaseInstaller);
    ::ResetEvent(m_release);
    // The installation folder is never made: the installer stand-in installs
    // nothing. Its name only keys the run's one-switch-per-folder guard.
    const std::wstring command = Quoted(ProgramUnderTestPath()) + L" --TempDir " +
                                 Quoted(WindowsPathFromUnix(CS_TEST_PROGRAMS_DIR)) + L" --AppName " + kInstaller +
                                 L" --MiniName cs-absent-mini.exe --GalleryName cs-absent-gallery.exe --LocalPath " +
                                 Quoted(TempPath(UniqueName(tag)));
    // Held: the process is created suspended and no window is looked for, so Ready stays false
    // until Resume is called.
    if (start == Start::Held) {
        m_program = std::make_unique<ChildProcess>(command, ChildProcess::Suspended{});
        return;
    }
    m_program = std::make_unique<ChildProcess>(command);
    Resume();
}

void BusySwitch::Resume()
{
    m_program->Resume();
    // A process that failed to start leaves m_window null, so Ready reports false.
    if (m_program->Started())
        m_window = WaitForPlacedWindow(m_program->Id(), m_program->Handle(), 420, 114, 15000);
}

BusySwitch::~BusySwitch()
{
    // Under Wine a program ended while it starts another can leave that one
    // half-started: the installer is let go only once it runs.
    if (m_program->Running())
        WaitUntilRunning(kInstaller);
    // The installer is released only after the program is terminated, then any installer process
    // still left is ended.
    m_program->Terminate();
    if (m_release) {
        ::SetEvent(m_release);
        ::CloseHandle(m_release);
    }
    EndProcessesNamed(kInstaller);
}

bool BusySwitch::CloseAndExpectExitCodeZero()
{
    WaitUntilRunning(kInstaller);
    ::PostMessageW(m_window, WM_CLOSE, 0, 0);
    // Starts at 1 so that a Wait that times out and leaves it unset still counts as failure.
    DWORD exitCode = 1;
    return m_program->Wait(15000, &exitCode) && exitCode == 0;
}

std::wstring ReaderLine::Get(const wchar_t* key) const
{
    const auto found = fields.find(key);
    // A missing key reads as an empty string.
    return found == fields.end() ? std::wstring() : found->second;
}

long ReaderLine::Number(const wchar_t* key) const
{
    // Base 0 takes decimal, 0x-prefixed hex and 0-prefixed octal; a missing or non-numeric field
    // gives 0.
    return std::wcstol(Get(key).c_str(), nullptr, 0);
}

ReaderLine ParseReaderLine(const std::wstring& line)
{
    ReaderLine parsed;
    size_t start = 0;
    bool first = true;
    // The <= bound lets the loop visit the empty item after a trailing tab and makes an empty line
    // yield an empty kind; it stops once start passes the end. "reading\tname=A\tx=b=c" gives kind
    // "reading", name "A", x "b=c"; items without '=' are dropped and a repeated key keeps its
    // last value.
    while (start <= line.size()) {
        size_t end = line.find(L'\t', start);
        if (end == std::wstring::npos)
            end = line.size();
        const std::wstring item = line.substr(start, end - start);
        const size_t equals = item.find(L'=');
        if (first)
            parsed.kind = item;
        else if (equals != std::wstring::npos)
            parsed.fields[item.substr(0, equals)] = item.substr(equals + 1);
        first = false;
        start = end + 1;
    }
    return parsed;
}

std::vector<Reader> Readers()
{
    std::vector<Reader> readers{{CS_ARCH, TestProgramPath(L"msaa_reader.exe")}};
    const std::wstring reader64 = WindowsPathFromUnix(CS_TEST_PROGRAMS_64_DIR) + L"\\msaa_reader.exe";
    // Where both paths resolve to the same file only one reader is listed.
    if (reader64 != readers.front().path)
        readers.push_back(Reader{"x86_64", reader64});
    return readers;
}

void PrintTo(const Reader& reader, std::ostream* out)
{
    *out << reader.label << " reader";
}

ReaderRun::ReaderRun(const Reader& reader, const wchar_t* mode, DWORD processId, const std::wstring& arguments)
    : m_output(TempPath(UniqueName(L"reader") + L".txt"))
{
    m_process = std::make_unique<ChildProcess>(Quoted(reader.path) + L" " + mode + L" " + std::to_wstring(processId) +
                                               L" " + Quoted(m_output) + L" " + arguments);
}

ReaderRun::~ReaderRun()
{
    // The process object is released before its output file is deleted.
    m_process.reset();
    ::DeleteFileW(m_output.c_str());
}

void ReaderRun::Load()
{
    // Each load rereads the whole file and replaces the lines, so they reflect the file as it was
    // at the last call.
    m_lines.clear();
    for (const std::wstring& line : ReadTextLines(m_output))
        m_lines.push_back(ParseReaderLine(line));
}

bool ReaderRun::Finish(DWORD timeoutMs, DWORD* exitCode)
{
    const bool ended = m_process->Wait(timeoutMs, exitCode);
    // Loaded even when the wait timed out, so a failure message can still show what was written.
    Load();
    return ended;
}

bool ReaderRun::WaitForLine(const wchar_t* kind, DWORD timeoutMs)
{
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        Load();
        if (!LinesOfKind(kind).empty())
            return true;
        // The lines are checked before the deadline and liveness, so a line written just before
        // the reader exits still counts.
        if (::GetTickCount64() >= deadline || !m_process->Running())
            return false;
        ::Sleep(20);
    }
}

std::vector<ReaderLine> ReaderRun::LinesOfKind(const wchar_t* kind) const
{
    std::vector<ReaderLine> lines;
    for (const ReaderLine& line : m_lines) {
        if (line.kind == kind)
            lines.push_back(line);
    }
    return lines;
}

std::string ReaderRun::Listing() const
{
    std::string listing;
    // Rereads the file rather than using m_lines, so it shows the current output even if Load has
    // not run since.
    for (const std::wstring& line : ReadTextLines(m_output))
        listing += AnsiFromWide(line) + "\n";
    return listing;
}
