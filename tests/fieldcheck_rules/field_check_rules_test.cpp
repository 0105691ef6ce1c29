// The field check's verdicts, on made-up logs and records: each case must
// fail for the fault it exists to show, and pass for a run that is right.
#include "field_check_rules.h"
#include "scaling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace field_check;

namespace {

// A log as the program writes it: byte order mark, CR LF, opening lines
// without and trace lines with their milliseconds.
std::string LogBytes(const std::vector<std::string>& lines)
{
    // The mark comes first, so ParseRunLog must strip it before the first line's timestamp can
    // match; every line, the last one included, then ends in CR LF.
    std::string bytes = "\xEF\xBB\xBF";
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The switch test drops indices 1 to 5 one at a time, so every one of those lines except the
// "quitting" one is evidence JudgeSwitchSucceeded needs; the first and last lines are never
// dropped.
const std::vector<std::string> kSucceeded = {
    "2026-12-13 06:15:53.800 ClassicSwitch 1.0.0, 32-bit, process 292",
    "2026-12-13 06:15:54.500 +727 ms: installer started: \"C:\\T\\FieldCheck Setup.exe\" /S /D=C:\\K result 33",
    "2026-12-13 06:15:58.278 +4646 ms: installer ended: \"FieldCheck Setup.exe\"",
    "2026-12-13 06:15:58.374 +4742 ms: classic started: \"C:\\K\\Korvane.exe\" result 33",
    "2026-12-13 06:15:58.374 +4742 ms: quitting in 500 ms: classic edition running",
    "2026-12-13 06:15:59.274 +5642 ms: mini edition not restored: switch succeeded",
    "2026-12-13 06:15:59.275 ended with exit code 0",
};

// Builds the installer's record as tab-separated text: a start line with tick 1000 and the
// elevation flag, and an end line with tick 4100 only when an end time is given. An empty end
// therefore yields a record of an installer that never ended.
InstallerRecord Record(const std::wstring& start, const std::wstring& end, bool elevated = true)
{
    std::wstring text =
        L"start\t" + start + L"\t1000\televated " + (elevated ? L"yes" : L"no") + L"\t\"x\" /S /D=C:\\K\n";
    if (!end.empty())
        text += L"end\t" + end + L"\t4100\tcode 0\n";
    return ParseInstallerRecord(text);
}

}  // namespace

TEST(FieldCheckLog, ReadsTraceAndOpeningLinesAndSkipsWhatIsNotALine)
{
    // Five lines give four entries: "not a line" has no timestamp and is dropped, while an opening
    // line without "+N ms:" is kept with ms -1 and the text after its timestamp.
    const std::vector<LogEntry> log = ParseRunLog(
        LogBytes({"2026-12-13 06:15:53.800 ClassicSwitch 1.0.0", "not a line",
                  "2026-12-13 06:15:54.500 +727 ms: installer "
                  "started: x",
                  "2026-12-13 06:15:54.600 +7x ms: odd", "2026-12-13 06:15:54.700 +12 ms: 正在退回老版本"}));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].ms, -1);
    EXPECT_EQ(log[0].text, L"ClassicSwitch 1.0.0");
    EXPECT_EQ(log[1].ms, 727);
    // time holds only the date and clock part, and text starts after "ms: ".
    EXPECT_EQ(log[1].time, L"2026-12-13 06:15:54.500");
    EXPECT_EQ(log[1].text, L"installer started: x");
    EXPECT_EQ(log[2].ms, -1);  // "+7x" is no count of milliseconds
    // UTF-8 in the log bytes must come out as the same wide characters.
    EXPECT_EQ(log[3].text, L"正在退回老版本");
    EXPECT_EQ(FindEntry(log, L"installer started: "), 1);
    // With 2 as the third argument the same prefix is not found, and -1 comes back.
    EXPECT_EQ(FindEntry(log, L"installer started: ", 2), -1);
}

TEST(FieldCheckPrompt, SaysWhyNoPromptWillBeShown)
{
    struct Case {
        ElevationFacts facts;
        const wchar_t* expected;  // a part of the reason; "" for a prompt
    };
    // Fields in order: a Wine version, whether the process is elevated, EnableLUA, a flag, and
    // ConsentPromptBehaviorAdmin. The last two cases differ only in the flag: with it set, the
    // value 0 suppresses the prompt, and without it a prompt still comes.
    const Case cases[] = {
        {{L"", false, true, false, 5}, L""},
        {{L"", false, true, true, 5}, L""},
        {{L"8.0", false, true, false, 5}, L"no elevation prompt here: Wine 8.0"},
        {{L"", true, true, false, 5}, L"runs elevated"},
        {{L"", false, false, false, 5}, L"EnableLUA 0"},
        {{L"", false, true, true, 0}, L"ConsentPromptBehaviorAdmin 0"},
        // A standard user is asked for credentials whatever the administrators' setting.
        {{L"", false, true, false, 0}, L""},
    };
    for (const Case& c : cases) {
        const std::wstring reason = NoPromptReason(c.facts);
        // An empty expected text means no reason at all. Otherwise the reason need only contain
        // the expected words, and it is narrowed unit by unit for the failure message.
        if (*c.expected == L'\0')
            EXPECT_EQ(reason, L"");
        else
            EXPECT_NE(reason.find(c.expected), std::wstring::npos) << std::string(reason.begin(), reason.end());
    }
}

// The field check's own copy of the placement rule must agree with the
// program's at every common DPI and on odd screens.
TEST(FieldCheckPlacement, AgreesWithTheProgramsRule)
{
    const int dpis[] = {96, 120, 144, 168, 192, 240, 288};
    // The 300 by 100 screen is narrower than the 525 pixel width the window has at 120 DPI, so
    // placement is checked where the window cannot fit.
    const int screens[][2] = {{1920, 1080}, {1366, 768}, {3840, 2160}, {1001, 701}, {300, 100}};
    for (int dpi : dpis) {
        for (const auto& screen : screens) {
            // Both sides get the same ScaleForDpi result, so only the placement rules are
            // compared, not the DPI conversion.
            const Placement ours = ExpectedPlacement(ScaleForDpi(dpi), screen[0], screen[1]);
            const WindowPlacement theirs = CenteredWindowPlacement(ScaleForDpi(dpi), screen[0], screen[1]);
            EXPECT_EQ(ours.x, theirs.x) << dpi;
            EXPECT_EQ(ours.y, theirs.y) << dpi;
            EXPECT_EQ(ours.width, theirs.width) << dpi;
            EXPECT_EQ(ours.height, theirs.height) << dpi;
        }
    }
    // Two decimals of DPI over 96: 120 / 96 = 1.25 and 168 / 96 = 1.75.
    EXPECT_EQ(ScaleArgument(96), L"1.00");
    EXPECT_EQ(ScaleArgument(120), L"1.25");
    EXPECT_EQ(ScaleArgument(144), L"1.50");
    EXPECT_EQ(ScaleArgument(168), L"1.75");
    // Fixed numbers at 120 DPI on 1920 by 1080, so the two copies cannot drift together unnoticed.
    const Placement at125 = ExpectedPlacement(ScaleForDpi(120), 1920, 1080);
    EXPECT_EQ(at125.width, 525);
    EXPECT_EQ(at125.height, 142);
}

TEST(FieldCheckSwitch, PassesAWholeSwitchAndFailsWhatIsMissing)
{
    const std::vector<LogEntry> log = ParseRunLog(LogBytes(kSucceeded));
    const InstallerRecord installer = Record(L"2026-12-13 06:15:54.747", L"2026-12-13 06:15:57.883");
    EXPECT_EQ(JudgeSwitchSucceeded(L"x", log, installer, 1).verdict, Verdict::Pass);
    // Only the last argument changes, and 0 in place of 1 turns the same evidence into Fail.
    EXPECT_EQ(JudgeSwitchSucceeded(L"x", log, installer, 0).verdict, Verdict::Fail);
    // A record with a start but no end fails even with the whole log.
    EXPECT_EQ(JudgeSwitchSucceeded(L"x", log, Record(L"2026-12-13 06:15:54.747", L""), 1).verdict, Verdict::Fail);
    for (size_t dropped = 1; dropped < 6; ++dropped) {
        if (dropped == 4)
            continue;  // "quitting in 500 ms" is not among the evidence
        std::vector<std::string> lines = kSucceeded;
        // The cast gives the iterator a signed offset.
        lines.erase(lines.begin() + static_cast<long>(dropped));
        EXPECT_EQ(JudgeSwitchSucceeded(L"x", ParseRunLog(LogBytes(lines)), installer, 1).verdict, Verdict::Fail)
            << kSucceeded[dropped];
    }
}

TEST(FieldCheckSeenRunning, FailsAnEndSeenBeforeTheRealEndOrAClassicStartedTooSoon)
{
    const std::vector<LogEntry> log = ParseRunLog(LogBytes(kSucceeded));
    // 58.847 lies after the record's real end at 57.883, so only the record's end decides the
    // first two cases.
    const std::wstring classic = L"2026-12-13 06:15:58.847";
    // Really ended before the switch saw it: right.
    EXPECT_EQ(
        JudgeSeenRunning(L"x", log, Record(L"2026-12-13 06:15:54.747", L"2026-12-13 06:15:57.883"), classic).verdict,
        Verdict::Pass);
    // The switch took it for ended while it still ran (an elevated process it
    // could not see).
    EXPECT_EQ(
        JudgeSeenRunning(L"x", log, Record(L"2026-12-13 06:15:54.747", L"2026-12-13 06:15:58.300"), classic).verdict,
        Verdict::Fail);
    // Korvane.exe ran before the installer had put it there.
    EXPECT_EQ(JudgeSeenRunning(L"x", log, Record(L"2026-12-13 06:15:54.747", L"2026-12-13 06:15:57.883"),
                               L"2026-12-13 06:15:57.000")
                  .verdict,
              Verdict::Fail);
    // With no time for the classic edition there is nothing to order, and the verdict is Fail.
    EXPECT_EQ(JudgeSeenRunning(L"x", log, Record(L"2026-12-13 06:15:54.747", L"2026-12-13 06:15:57.883"), L"").verdict,
              Verdict::Fail);
}

TEST(FieldCheckDeclined, NeedsTheThreeLinesAndTheMiniEditionBack)
{
    const std::vector<std::string> declined = {
        "2026-12-13 06:15:54.500 +727 ms: installer declined: \"C:\\T\\FieldCheck Setup.exe\"",
        "2026-12-13 06:15:54.500 +727 ms: quitting in 500 ms: installer declined",
        "2026-12-13 06:15:55.000 +1227 ms: mini edition restored: \"C:\\R\\FieldCheckMini.exe\" result 33",
    };
    // A default record stands for an installer that never started. A record that has a start fails
    // even though all three lines are present.
    const InstallerRecord none;
    EXPECT_EQ(JudgeDeclined(L"x", ParseRunLog(LogBytes(declined)), none, 2).verdict, Verdict::Pass);
    // The last argument must be 2 here; 1 fails on the same lines.
    EXPECT_EQ(JudgeDeclined(L"x", ParseRunLog(LogBytes(declined)), none, 1).verdict, Verdict::Fail);
    EXPECT_EQ(JudgeDeclined(L"x", ParseRunLog(LogBytes(declined)), Record(L"2026-12-13 06:15:54.747", L""), 2).verdict,
              Verdict::Fail);
    // Removing any one of the three lines must fail.
    for (size_t dropped = 0; dropped < declined.size(); ++dropped) {
        std::vector<std::string> lines = declined;
        lines.erase(lines.begin() + static_cast<long>(dropped));
        EXPECT_EQ(JudgeDeclined(L"x", ParseRunLog(LogBytes(lines)), none, 2).verdict, Verdict::Fail) << dropped;
    }
    // A start that merely failed is not a declined prompt.
    const std::vector<std::string> failed = {
        "2026-12-13 06:15:54.500 +727 ms: installer start failed: \"C:\\T\\FieldCheck Setup.exe\" result 5",
        "2026-12-13 06:15:55.000 +1227 ms: mini edition restored: \"C:\\R\\FieldCheckMini.exe\" result 33",
    };
    // Holds even though the mini edition was restored.
    EXPECT_EQ(JudgeDeclined(L"x", ParseRunLog(LogBytes(failed)), none, 2).verdict, Verdict::Fail);
}

TEST(FieldCheckBusy, NeedsTheBusyLineAndAStartAfterTheFileWasLetGo)
{
    const std::vector<std::string> busy = {
        "2026-12-13 06:15:54.000 +300 ms: installer busy: \"C:\\T\\FieldCheck Setup.exe\"",
        "2026-12-13 06:15:55.500 +1800 ms: installer started: \"C:\\T\\FieldCheck Setup.exe\" /S /D=C:\\K result 33",
        "2026-12-13 06:15:57.000 +3300 ms: classic started: \"C:\\K\\Korvane.exe\" result 33",
    };
    // Record gives this start the tick 1000.
    const InstallerRecord installer = Record(L"2026-12-13 06:15:55.510", L"2026-12-13 06:15:56.600");  // tick 1000
    EXPECT_EQ(JudgeBusy(L"x", ParseRunLog(LogBytes(busy)), installer, 900, 1).verdict, Verdict::Pass);
    // The fourth argument must come before the start's tick 1000: 900 passes and 1100 fails.
    EXPECT_EQ(JudgeBusy(L"x", ParseRunLog(LogBytes(busy)), installer, 1100, 1).verdict, Verdict::Fail);
    EXPECT_EQ(JudgeBusy(L"x", ParseRunLog(LogBytes(busy)), installer, 900, 0).verdict, Verdict::Fail);
    // Without the busy line, a later start alone fails.
    EXPECT_EQ(JudgeBusy(L"x", ParseRunLog(LogBytes({busy[1], busy[2]})), installer, 900, 1).verdict, Verdict::Fail);
}

TEST(FieldCheckAnimating, FailsAWindowThatStoppedAnsweringOrStoodStill)
{
    // Each sample is a tick, whether the window answered, and a count. Each event is a tick and
    // the value text, here rising from 61% to 63% between 1000 and 2000.
    const std::vector<LifeSample> answered = {{1100, true, 3}, {1200, true, 5}, {1300, true, 2}};
    const std::vector<ValueEvent> moving = {{1150, L"61%"}, {1250, L"63%"}};
    EXPECT_EQ(JudgeAnimating(L"x", 1000, 2000, answered, moving).verdict, Verdict::Pass);
    std::vector<LifeSample> hung = answered;
    hung[1].answered = false;
    // One unanswered sample is enough to fail.
    EXPECT_EQ(JudgeAnimating(L"x", 1000, 2000, hung, moving).verdict, Verdict::Fail);
    // Answering without any value event still fails when the pending time is long.
    EXPECT_EQ(JudgeAnimating(L"x", 1000, 2000, answered, {}).verdict, Verdict::Fail);
    // Events outside the pending time do not count.
    EXPECT_EQ(JudgeAnimating(L"x", 1000, 2000, answered, {{2500, L"70%"}}).verdict, Verdict::Fail);
    // A start at once leaves no time to move.
    EXPECT_EQ(JudgeAnimating(L"x", 1000, 1200, answered, {}).verdict, Verdict::Pass);
    // A start of 0 fails with the same samples and events that passed from 1000.
    EXPECT_EQ(JudgeAnimating(L"x", 0, 2000, answered, moving).verdict, Verdict::Fail);
}

TEST(FieldCheckReader, JudgesNameRoleAndGrowingValues)
{
    ReaderView view;
    view.read = true;
    view.name = L"正在退回老版本，请稍后…";
    view.role = 0x30;
    view.values = {L"60%", L"61%", L"75%", L"95%"};
    view.events = 3;
    // Passes with name, role 0x30, rising values, 3 events and read set; each case below changes
    // one field and must fail.
    EXPECT_EQ(JudgeReader(L"x", view).verdict, Verdict::Pass);
    ReaderView wrong = view;
    wrong.role = 0x2A;
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    wrong = view;
    wrong.name = L"";
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    wrong = view;
    // Falling values fail, and so does a single value, which shows no growth.
    wrong.values = {L"70%", L"65%"};
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    wrong = view;
    wrong.values = {L"61%"};
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    wrong = view;
    wrong.events = 0;
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    wrong = view;
    wrong.read = false;
    EXPECT_EQ(JudgeReader(L"x", wrong).verdict, Verdict::Fail);
    // Only digits directly followed by % count; a space or no digits gives -1.
    EXPECT_EQ(PercentOf(L"100%"), 100);
    EXPECT_EQ(PercentOf(L"6 %"), -1);
    EXPECT_EQ(PercentOf(L"%"), -1);
}
