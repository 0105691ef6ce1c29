#pragma once
#include "noncopyable.h"
#include "support/child_process.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A switch that stays busy: its installer (a stand-in that waits for the
// test) keeps the window up for as long as the test reads it.
class BusySwitch : private CNoCopy {
public:
    enum class Start { Now, Held };
    // Starts the program under test and waits until its window is placed;
    // or, held, starts it with its thread held until Resume.
    explicit BusySwitch(const wchar_t* tag, Start start = Start::Now);
    ~BusySwitch();

    void Resume();

    bool Ready() const { return m_window != nullptr; }
    HWND Window() const { return m_window; }
    ChildProcess& Program() { return *m_program; }
    // A close request, as the system sends it; true when the program then
    // ended with exit code 0.
    bool CloseAndExpectExitCodeZero();

private:
    HANDLE m_release = nullptr;
    std::unique_ptr<ChildProcess> m_program;
    HWND m_window = nullptr;
};

// One line of the reader's output: its kind and its key=value fields.
struct ReaderLine {
    std::wstring kind;
    std::map<std::wstring, std::wstring> fields;
    std::wstring Get(const wchar_t* key) const;
    long Number(const wchar_t* key) const;
};

// The screen reader programs of this suite: its own architecture's, and the
// 64-bit one (assistive technology on 64-bit Windows is 64-bit), once each.
struct Reader {
    std::string label;
    std::wstring path;
};
std::vector<Reader> Readers();
void PrintTo(const Reader& reader, std::ostream* out);

// A run of a reader against a process; its lines once it has ended.
class ReaderRun : private CNoCopy {
public:
    // mode and arguments as msaa_reader.exe takes them (tests/programs).
    ReaderRun(const Reader& reader, const wchar_t* mode, DWORD processId, const std::wstring& arguments = L"");
    ~ReaderRun();

    bool Started() const { return m_process && m_process->Started(); }

    // Waits for the reader's end and reads its output.
    bool Finish(DWORD timeoutMs, DWORD* exitCode);
    // Waits until the reader has written a line of that kind.
    bool WaitForLine(const wchar_t* kind, DWORD timeoutMs);
    const std::vector<ReaderLine>& Lines() const { return m_lines; }
    std::vector<ReaderLine> LinesOfKind(const wchar_t* kind) const;
    std::string Listing() const;

private:
    void Load();

    std::wstring m_output;
    std::unique_ptr<ChildProcess> m_process;
    std::vector<ReaderLine> m_lines;
};

ReaderLine ParseReaderLine(const std::wstring& line);
