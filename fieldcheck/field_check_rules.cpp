/*
 * Turns what a switch run left behind into Pass or Fail verdicts with evidence lines. ParseRunLog
 * turns the run log's UTF-8 bytes into timestamped entries, and ParseInstallerRecord turns the
 * installer's tab-separated record into an InstallerRecord. Each Judge function chains FindEntry
 * lookups through Expect, so every expected line is searched at or after the previous one, then
 * adds record and count checks. Placement, scale and prompt helpers compute what the progress
 * window and the elevation prompt should look like for the current screen. The functions keep no
 * shared state, so a caller can drive them from tables of cases in any order.
 */
#include "field_check_rules.h"

#include <windows.h>

#include <cwchar>

namespace field_check {

namespace {

constexpr long kRoleProgressBar = 0x30;  // ROLE_SYSTEM_PROGRESSBAR
// JudgeReader compares the accessible name against this text with ==, so any difference in
// characters or punctuation fails the case.
constexpr wchar_t kStatusMessage[] = L"正在退回老版本，请稍后…";

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    // Two passes: the first call only measures the converted length, the second fills a buffer of
    // exactly that size; a failed measure yields an empty string.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Splits on LF and strips one trailing CR, so "a\r\nb\n" gives {"a", "b"}. An empty text gives no
// lines, a final LF adds no empty line, and blank lines in between are kept as empty strings.
std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Always yields at least one field: "a\t\tb" gives {"a", "", "b"}, and a trailing tab adds an
// empty last field.
std::vector<std::wstring> SplitTabs(const std::wstring& line)
{
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos)
            return fields;
        start = tab + 1;
    }
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// "yyyy-MM-dd HH:mm:ss.fff" exactly.
bool IsLogTime(const std::wstring& text)
{
    // A '0' in the shape demands a digit and any other character must match literally, so only the
    // layout is checked: a month of 99 still passes.
    static const wchar_t kShape[] = L"0000-00-00 00:00:00.000";
    if (text.size() != 23)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == L'0' ? !IsDigit(text[i]) : text[i] != kShape[i])
            return false;
    }
    return true;
}

// Looks for the entry and adds the evidence line either way; false when missing.
bool Expect(const std::vector<LogEntry>& log, const std::wstring& prefix, int from, int& at,
            std::vector<std::wstring>& evidence)
{
    // A negative from, left by an earlier failed lookup, is searched as 0, so the later lookups
    // still run and still add their evidence line.
    at = FindEntry(log, prefix, from);
    if (at < 0) {
        evidence.push_back(L"log lacks: " + prefix + L"...");
        return false;
    }
    evidence.push_back(L"log " + EntryText(log[static_cast<size_t>(at)]));
    return true;
}

CaseResult Result(const std::wstring& name, bool ok, std::vector<std::wstring> evidence)
{
    return CaseResult{name, ok ? Verdict::Pass : Verdict::Fail, std::move(evidence)};
}

// The end part appears only when an end line was parsed, so a killed or still-running installer
// reads "no end recorded".
std::wstring InstallerRecordText(const InstallerRecord& installer)
{
    if (!installer.started)
        return L"installer's own record: it never started";
    std::wstring text = L"installer's own record: started " + installer.startTime + L" (elevated " +
                        (installer.elevated ? L"yes" : L"no") + L")";
    if (installer.ended)
        text += L", ended " + installer.endTime + L" with exit code " + std::to_wstring(installer.exitCode);
    else
        text += L", no end recorded";
    return text;
}

}  // namespace

const wchar_t* VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return L"PASS";
    case Verdict::Skipped:
        return L"SKIPPED";
    default:
        return L"FAIL";
    }
}

std::vector<LogEntry> ParseRunLog(const std::string& utf8)
{
    std::string bytes = utf8;
    // Drops a UTF-8 byte order mark so the first line's timestamp starts at index 0.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    std::vector<LogEntry> log;
    for (const std::wstring& line : SplitLines(Wide(bytes))) {
        // Only lines that begin with a well-formed timestamp and a space become entries; anything
        // else, such as wrapped text, is dropped silently.
        if (line.size() < 24 || !IsLogTime(line.substr(0, 23)) || line[23] != L' ')
            continue;
        LogEntry entry;
        entry.time = line.substr(0, 23);
        std::wstring rest = line.substr(24);
        const size_t marker = rest.find(L" ms: ");
        // Trace form: "+612 ms: installer started: x" gives ms 612 and text "installer started:
        // x". marker > 1 demands at least one digit. If anything between '+' and the first " ms: "
        // is not a digit, ms stays -1 and the whole rest is kept as text.
        if (!rest.empty() && rest[0] == L'+' && marker != std::wstring::npos && marker > 1) {
            bool digits = true;
            for (size_t i = 1; i < marker; ++i)
                digits = digits && IsDigit(rest[i]);
            if (digits) {
                entry.ms = std::wcstoll(rest.c_str() + 1, nullptr, 10);
                rest = rest.substr(marker + 5);
            }
        }
        entry.text = rest;
        log.push_back(entry);
    }
    return log;
}

// Matches by prefix, so an empty prefix matches the entry at from itself.
int FindEntry(const std::vector<LogEntry>& log, const std::wstring& prefix, int from)
{
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < log.size(); ++i) {
        if (log[i].text.compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Trace lines show their offset instead of the clock time; other lines keep the time, so each
// evidence line carries one kind of stamp.
std::wstring EntryText(const LogEntry& entry)
{
    if (entry.ms < 0)
        return entry.time + L" " + entry.text;
    return L"+" + std::to_wstring(entry.ms) + L" ms: " + entry.text;
}

// Only the first start line and the first end line count, and lines with fewer than four fields
// are ignored. The start line's fifth field, the command line, is not read. A tick that is not a
// number parses as 0, and an end field not beginning "code " gives exit code -1.
InstallerRecord ParseInstallerRecord(const std::wstring& text)
{
    InstallerRecord record;
    for (const std::wstring& line : SplitLines(text)) {
        const std::vector<std::wstring> fields = SplitTabs(line);
        if (fields.size() >= 4 && fields[0] == L"start" && !record.started) {
            record.started = true;
            record.startTime = fields[1];
            record.startTick = std::wcstoull(fields[2].c_str(), nullptr, 10);
            record.elevated = fields[3] == L"elevated yes";
        } else if (fields.size() >= 4 && fields[0] == L"end" && !record.ended) {
            record.ended = true;
            record.endTime = fields[1];
            record.endTick = std::wcstoull(fields[2].c_str(), nullptr, 10);
            record.exitCode =
                fields[3].compare(0, 5, L"code ") == 0 ? std::wcstol(fields[3].c_str() + 5, nullptr, 10) : -1;
        }
    }
    return record;
}

// The checks run in order and the first that holds gives the reason. Under Wine the result is the
// Wine reason even when the process is elevated. Returns empty only when none holds, meaning a
// prompt is expected.
std::wstring NoPromptReason(const ElevationFacts& facts)
{
    if (!facts.wineVersion.empty())
        return L"no elevation prompt here: Wine " + facts.wineVersion + L" has none (it starts the installer at once)";
    if (facts.elevated)
        return L"no elevation prompt here: this check runs elevated, and so does what it starts";
    if (!facts.uacEnabled)
        return L"no elevation prompt here: User Account Control is off (EnableLUA 0)";
    if (facts.limitedAdmin && facts.consentPromptBehaviorAdmin == 0)
        return L"no elevation prompt here: administrators are elevated without a prompt (ConsentPromptBehaviorAdmin 0)";
    return std::wstring();
}

// At 125% on a 1920 x 1080 screen: 420 * 1.25 = 525 and 114 * 1.25 = 142.5 truncated to 142; x =
// (1920 - 525) / 2 = 697, y = (1080 - 142) / 2 = 469.
Placement ExpectedPlacement(double scale, int screenWidth, int screenHeight)
{
    Placement placement;
    placement.width = static_cast<int>(scale * 420);
    placement.height = static_cast<int>(scale * 114);
    placement.x = (screenWidth - placement.width) / 2;
    placement.y = (screenHeight - placement.height) / 2;
    return placement;
}

double ScaleForDpi(int dpi)
{
    // Rounds dpi / 96 to the nearest hundredth in integers: 120 dpi gives (12000 + 48) / 96 = 125,
    // that is 1.25; 144 dpi gives 150.
    const int hundredths = (dpi * 100 + 48) / 96;
    return hundredths / 100.0;
}

std::wstring ScaleArgument(int dpi)
{
    // Uses the same rounding as ScaleForDpi so the argument text and the expected placement agree:
    // 125 hundredths prints "1.25", 96 dpi prints "1.00".
    const int hundredths = (dpi * 100 + 48) / 96;
    wchar_t text[32];
    std::swprintf(text, 32, L"%d.%02d", hundredths / 100, hundredths % 100);
    return text;
}

CaseResult JudgeSwitchSucceeded(const std::wstring& name, const std::vector<LogEntry>& log,
                                const InstallerRecord& installer, size_t classicStarts)
{
    std::vector<std::wstring> evidence;
    int started = -1, ended = -1, classic = -1, success = -1;
    // Each Expect sits left of && ok so it always runs even after a failure, and the evidence then
    // names every missing line, not just the first.
    bool ok = Expect(log, L"installer started: ", 0, started, evidence);
    ok = Expect(log, L"installer ended: ", started, ended, evidence) && ok;
    ok = Expect(log, L"classic started: ", ended, classic, evidence) && ok;
    // Searched from the start of the log, not from the classic start, so this line may come before
    // or after it.
    ok = Expect(log, L"mini edition not restored: switch succeeded", 0, success, evidence) && ok;
    evidence.push_back(InstallerRecordText(installer));
    ok = ok && installer.started && installer.ended;
    evidence.push_back(L"Korvane.exe started " + std::to_wstring(classicStarts) + L" time(s)");
    return Result(name, ok && classicStarts > 0, evidence);
}

CaseResult JudgeDeclined(const std::wstring& name, const std::vector<LogEntry>& log, const InstallerRecord& installer,
                         size_t miniStarts)
{
    std::vector<std::wstring> evidence;
    int declined = -1, quitting = -1, restored = -1;
    bool ok = Expect(log, L"installer declined: \"", 0, declined, evidence);
    ok = Expect(log, L"quitting in 500 ms: installer declined", declined, quitting, evidence) && ok;
    ok = Expect(log, L"mini edition restored", quitting, restored, evidence) && ok;
    evidence.push_back(InstallerRecordText(installer));
    evidence.push_back(L"mini edition started " + std::to_wstring(miniStarts) + L" time(s) (2: it came back)");
    // Pass also needs the installer's record to show no start and the mini edition to have started
    // at least twice, once at first and once again.
    return Result(name, ok && !installer.started && miniStarts >= 2, evidence);
}

CaseResult JudgeBusy(const std::wstring& name, const std::vector<LogEntry>& log, const InstallerRecord& installer,
                     unsigned long long releaseTick, size_t classicStarts)
{
    std::vector<std::wstring> evidence;
    int busy = -1, started = -1, classic = -1;
    bool ok = Expect(log, L"installer busy: \"", 0, busy, evidence);
    ok = Expect(log, L"installer started: ", busy, started, evidence) && ok;
    ok = Expect(log, L"classic started: ", started, classic, evidence) && ok;
    evidence.push_back(InstallerRecordText(installer));
    // The started check keeps a default startTick of 0 from counting as a start.
    const bool afterRelease = installer.started && installer.startTick >= releaseTick;
    evidence.push_back(installer.started
                           ? L"installer started " +
                                 std::to_wstring(static_cast<long long>(installer.startTick - releaseTick)) +
                                 L" ms after the field check let the file go"
                           : L"installer never started");
    evidence.push_back(L"Korvane.exe started " + std::to_wstring(classicStarts) + L" time(s)");
    return Result(name, ok && afterRelease && classicStarts > 0, evidence);
}

CaseResult JudgeSeenRunning(const std::wstring& name, const std::vector<LogEntry>& log,
                            const InstallerRecord& installer, const std::wstring& firstClassicStart)
{
    std::vector<std::wstring> evidence;
    int started = -1, ended = -1, classic = -1;
    bool ok = Expect(log, L"installer started: ", 0, started, evidence);
    ok = Expect(log, L"installer ended: ", started, ended, evidence) && ok;
    ok = Expect(log, L"classic started: ", ended, classic, evidence) && ok;
    evidence.push_back(InstallerRecordText(installer));
    // Without a recorded end or a logged end there is no timeline to compare, so the case fails
    // with just the lookups and the record as evidence.
    if (!installer.ended || ended < 0)
        return Result(name, false, evidence);
    // The log's and the record's times are both the local clock to the
    // millisecond, written alike: they compare as text.
    const std::wstring& seenEnd = log[static_cast<size_t>(ended)].time;
    // Equal times count as after; a switch that logs the end earlier than the installer's own end
    // did not really wait for it.
    const bool endAfterRealEnd = seenEnd >= installer.endTime;
    evidence.push_back(L"timeline: installer really ended " + installer.endTime + L", the switch saw its end " +
                       seenEnd + (endAfterRealEnd ? L" (after it: right)" : L" (BEFORE it: wrong)"));
    bool classicAfter = false;
    if (!firstClassicStart.empty()) {
        classicAfter = firstClassicStart >= installer.endTime;
        evidence.push_back(L"timeline: Korvane.exe started " + firstClassicStart +
                           (classicAfter ? L", after the installer's end" : L", BEFORE the installer's end"));
    } else {
        evidence.push_back(L"Korvane.exe never started");
    }
    return Result(name, ok && endAfterRealEnd && classicAfter, evidence);
}

CaseResult JudgeAnimating(const std::wstring& name, unsigned long long windowTick,
                          unsigned long long installerStartTick, const std::vector<LifeSample>& samples,
                          const std::vector<ValueEvent>& events)
{
    std::vector<std::wstring> evidence;
    // A tick of 0 means the event was never observed, so no span can be measured.
    if (windowTick == 0 || installerStartTick == 0) {
        evidence.push_back(windowTick == 0 ? L"the window was never seen" : L"the installer never started");
        return Result(name, false, evidence);
    }
    const long long pendingMs = static_cast<long long>(installerStartTick - windowTick);
    size_t asked = 0, answered = 0;
    unsigned long slowest = 0;
    for (const LifeSample& sample : samples) {
        // Only samples from the window's appearance to the installer's start, both ends included,
        // are counted. With none in that span, answered == asked holds at 0 and 0.
        if (sample.tick < windowTick || sample.tick > installerStartTick)
            continue;
        ++asked;
        if (sample.answered) {
            ++answered;
            if (sample.answerMs > slowest)
                slowest = sample.answerMs;
        }
    }
    size_t changes = 0;
    std::wstring first, last;
    for (const ValueEvent& event : events) {
        if (event.tick < windowTick || event.tick > installerStartTick)
            continue;
        ++changes;
        // first takes the earliest non-empty value, because an unreadable "" leaves it empty for
        // the next event, while last may still end up "".
        if (first.empty())
            first = event.value;
        last = event.value;
    }
    evidence.push_back(L"from the window's appearance to the installer's start: " + std::to_wstring(pendingMs) +
                       L" ms");
    evidence.push_back(L"the window answered " + std::to_wstring(answered) + L" of " + std::to_wstring(asked) +
                       L" messages sent 100 ms apart within 1 s each (slowest " + std::to_wstring(slowest) + L" ms)");
    evidence.push_back(L"value changes heard meanwhile: " + std::to_wstring(changes) +
                       (changes ? L" (" + first + L" to " + last + L")" : std::wstring()));
    // The bar moves 20 times in its first second: a window that lived half a
    // second and changed nothing was standing still.
    const bool moved = changes > 0 || pendingMs < 500;
    return Result(name, answered == asked && moved, evidence);
}

CaseResult JudgePlacement(const std::wstring& name, bool found, const Placement& actual, const Placement& expected,
                          int dpi, int screenWidth, int screenHeight)
{
    std::vector<std::wstring> evidence;
    const auto text = [](const Placement& p) {
        return std::to_wstring(p.width) + L" x " + std::to_wstring(p.height) + L" at (" + std::to_wstring(p.x) + L", " +
               std::to_wstring(p.y) + L")";
    };
    evidence.push_back(L"expected " + text(expected) + L": 420 x 114 times " + ScaleArgument(dpi) + L" (" +
                       std::to_wstring(dpi) + L" dpi), centred on the " + std::to_wstring(screenWidth) + L" x " +
                       std::to_wstring(screenHeight) + L" primary screen");
    if (!found) {
        evidence.push_back(L"no window of ClassicSwitch.exe was seen");
        return Result(name, false, evidence);
    }
    evidence.push_back(L"seen " + text(actual));
    // All four numbers must match exactly; a one-pixel difference from rounding fails.
    const bool same = actual.x == expected.x && actual.y == expected.y && actual.width == expected.width &&
                      actual.height == expected.height;
    return Result(name, same, evidence);
}

int PercentOf(const std::wstring& value)
{
    // Accepts one to three digits and a '%': "5%" gives 5, "100%" gives 100; "%", "+5%" and
    // "1000%" give -1.
    if (value.size() < 2 || value.size() > 4 || value.back() != L'%')
        return -1;
    int percent = 0;
    for (size_t i = 0; i + 1 < value.size(); ++i) {
        if (!IsDigit(value[i]))
            return -1;
        percent = percent * 10 + (value[i] - L'0');
    }
    return percent;
}

CaseResult JudgeReader(const std::wstring& name, const ReaderView& view)
{
    std::vector<std::wstring> evidence;
    if (!view.read) {
        wchar_t code[16];
        // Prints the HRESULT as eight hex digits, the form its codes are usually looked up by.
        std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(view.readResult));
        evidence.push_back(std::wstring(L"AccessibleObjectFromWindow(OBJID_CLIENT) failed: ") + code);
        return Result(name, false, evidence);
    }
    const bool nameOk = view.name == kStatusMessage;
    const bool roleOk = view.role == kRoleProgressBar;
    evidence.push_back(L"name \"" + view.name + (nameOk ? L"\"" : L"\" (expected the status message)"));
    wchar_t role[16];
    std::swprintf(role, 16, L"0x%lX", static_cast<unsigned long>(view.role));
    evidence.push_back(std::wstring(L"role ") + role +
                       (roleOk ? L" (progress bar)" : L" (expected 0x30, progress bar)"));
    // At least two values are required. Each must parse to 60 through 95 and not fall below the
    // one before: "61% 70%" passes, "70% 61%" fails. previous starts at -1 so the first value is
    // only range-checked, and an unparsable value's -1 fails the range.
    bool valuesOk = view.values.size() >= 2;
    int previous = -1;
    std::wstring values;
    for (const std::wstring& value : view.values) {
        const int percent = PercentOf(value);
        valuesOk = valuesOk && percent >= 60 && percent <= 95 && percent >= previous;
        previous = percent;
        values += (values.empty() ? L"" : L" ") + value;
    }
    evidence.push_back(L"values read, in order: " + (values.empty() ? std::wstring(L"none") : values));
    evidence.push_back(L"value-change events heard: " + std::to_wstring(view.events));
    // Reading values alone is not enough: at least one value-change event must also have been
    // heard.
    return Result(name, nameOk && roleOk && valuesOk && view.events > 0, evidence);
}

}  // namespace field_check
