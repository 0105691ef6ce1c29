#pragma once
// The field check's judgements: pure functions of what a run left behind
// (the switch's log, the stand-ins' records, what the field check observed),
// so that each verdict can be driven by a table of cases.
#include <string>
#include <vector>

namespace field_check {

enum class Verdict { Pass, Fail, Skipped };

struct CaseResult {
    std::wstring name;
    Verdict verdict = Verdict::Fail;
    std::vector<std::wstring> evidence;  // one line each; for Skipped the first says why
};

const wchar_t* VerdictText(Verdict verdict);

// One entry of the switch's run log:
//     <yyyy-MM-dd HH:mm:ss.fff> <text>
//     <yyyy-MM-dd HH:mm:ss.fff> +<ms> ms: <text>
struct LogEntry {
    std::wstring time;  // "2026-12-13 06:07:50.123", as the stand-ins' records write it
    long long ms = -1;  // from the window's creation; -1 for lines that are not trace lines
    std::wstring text;
};
// The log's UTF-8 bytes (with or without the byte order mark, CR LF or LF).
std::vector<LogEntry> ParseRunLog(const std::string& utf8);
// The first entry at or after from whose text starts with prefix; -1 when none.
int FindEntry(const std::vector<LogEntry>& log, const std::wstring& prefix, int from = 0);
// "+612 ms: installer started: ..." for evidence.
std::wstring EntryText(const LogEntry& entry);

// What the stand-in installer recorded of itself.
struct InstallerRecord {
    bool started = false;
    std::wstring startTime;
    unsigned long long startTick = 0;
    bool elevated = false;
    bool ended = false;
    std::wstring endTime;
    unsigned long long endTick = 0;
    int exitCode = -1;
};
InstallerRecord ParseInstallerRecord(const std::wstring& text);

// What decides whether Windows shows an elevation prompt to this process.
struct ElevationFacts {
    std::wstring wineVersion;                      // non-empty under Wine
    bool elevated = false;                         // this process's token is elevated
    bool uacEnabled = true;                        // EnableLUA is not 0
    bool limitedAdmin = false;                     // an administrator's filtered token (TokenElevationTypeLimited)
    unsigned long consentPromptBehaviorAdmin = 5;  // Windows' default: prompt for consent
};
// Why no prompt will be shown, "" when one will.
std::wstring NoPromptReason(const ElevationFacts& facts);

// The progress window's place as the program computes it: 420 x 114 pixels
// times the scale, truncated, centred on the primary screen (its whole size,
// not the work area), halves truncated toward zero.
struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};
Placement ExpectedPlacement(double scale, int screenWidth, int screenHeight);
// The scale an integrator passes for the system's DPI: dpi / 96, to the
// hundredth, as "1.25".
std::wstring ScaleArgument(int dpi);
double ScaleForDpi(int dpi);

// The whole switch with an installer that was started and installed.
CaseResult JudgeSwitchSucceeded(const std::wstring& name, const std::vector<LogEntry>& log,
                                const InstallerRecord& installer, size_t classicStarts);
// The prompt was declined: the mini edition comes back, the installer never ran.
CaseResult JudgeDeclined(const std::wstring& name, const std::vector<LogEntry>& log, const InstallerRecord& installer,
                         size_t miniStarts);
// The installer was held open by another program until releaseTick.
CaseResult JudgeBusy(const std::wstring& name, const std::vector<LogEntry>& log, const InstallerRecord& installer,
                     unsigned long long releaseTick, size_t classicStarts);
// The installer ran (elevated, where that can be had) for a while: the switch
// saw it running until its real end, and started the classic edition only then.
CaseResult JudgeSeenRunning(const std::wstring& name, const std::vector<LogEntry>& log,
                            const InstallerRecord& installer, const std::wstring& firstClassicStart);

// What the field check saw of the window while the installer's start was pending.
struct LifeSample {
    unsigned long long tick = 0;
    bool answered = false;  // the window's thread answered a message within the limit
    unsigned long answerMs = 0;
};
struct ValueEvent {
    unsigned long long tick = 0;
    std::wstring value;  // read after the event; "" when unreadable
};
CaseResult JudgeAnimating(const std::wstring& name, unsigned long long windowTick,
                          unsigned long long installerStartTick, const std::vector<LifeSample>& samples,
                          const std::vector<ValueEvent>& events);

CaseResult JudgePlacement(const std::wstring& name, bool found, const Placement& actual, const Placement& expected,
                          int dpi, int screenWidth, int screenHeight);

// A screen reader's view: name, role and values read, and the value-change events.
struct ReaderView {
    bool read = false;
    long readResult = 0;  // HRESULT of AccessibleObjectFromWindow when it failed
    std::wstring name;
    long role = 0;
    std::vector<std::wstring> values;  // distinct values in the order read
    size_t events = 0;
};
CaseResult JudgeReader(const std::wstring& name, const ReaderView& view);

// "61%" -> 61; -1 when the text is not a percentage.
int PercentOf(const std::wstring& value);

}  // namespace field_check
