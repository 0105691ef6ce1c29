#include "exe_name_match.h"
#include "process_filter.h"
#include "process_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr DWORD kOwnId = 4242;
constexpr SessionLookup kUnknown{false, 0};

struct FilterCase {
    const char* what;
    SessionLookup ownSession;
    DWORD entryId;
    SessionLookup entrySession;
    bool stillRunning;
    bool mayBeEnded;
};

TEST(ProcessFilter, UnknownSessionsAreWaitedForButNeverEnded)
{
    const FilterCase cases[] = {
        {"own session", {true, 1}, 100, {true, 1}, true, true},
        {"session 0 on both sides", {true, 0}, 100, {true, 0}, true, true},
        {"another session", {true, 1}, 100, {true, 2}, false, false},
        {"services session", {true, 1}, 100, {true, 0}, false, false},
        // Windows refuses the lookup on an elevated installer of this very
        // user: it must be waited for, and must not be ended.
        {"entry session unknown", {true, 1}, 100, kUnknown, true, false},
        {"own session unknown", kUnknown, 100, {true, 1}, true, false},
        {"both sessions unknown", kUnknown, 100, kUnknown, true, false},
        {"this process", {true, 1}, kOwnId, {true, 1}, false, false},
        {"this process, session unknown", {true, 1}, kOwnId, kUnknown, false, false},
        {"this process, nothing known", kUnknown, kOwnId, kUnknown, false, false},
        {"process id 0", {true, 0}, 0, {true, 0}, true, true},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ProcessAnswers(ProcessQuestion::StillRunning, kOwnId, c.ownSession, c.entryId, c.entrySession),
                  c.stillRunning);
        EXPECT_EQ(ProcessAnswers(ProcessQuestion::MayBeEnded, kOwnId, c.ownSession, c.entryId, c.entrySession),
                  c.mayBeEnded);
    }
}

// A list as Windows gives it to a normal-level program that must fall back
// to asking each process its session: the elevated installer and the other
// account's processes refuse, another user's copy in session 2 answers.
const std::vector<ListedProcess> kFallbackList = {
    {4, L"System", {true, 0}},
    {kOwnId, L"ClassicSwitch.exe", {true, 1}},
    {200, L"Setup.exe", kUnknown},           // elevated installer of this user
    {300, L"Mini.exe", {true, 1}},           // this user's mini edition
    {301, L"MINI.EXE", {true, 2}},           // another user's copy
    {302, L"mini.exe", kUnknown},            // a copy that refused the lookup
    {400, L"ClassicSwitch.exe", {true, 1}},  // another copy of this program
};

struct SelectCase {
    const wchar_t* name;
    std::vector<DWORD> stillRunning;
    std::vector<DWORD> mayBeEnded;
};

TEST(ProcessFilter, SelectsByNameAndQuestionInListOrder)
{
    const SelectCase cases[] = {
        {L"setup.exe", {200}, {}}, {L"Mini.exe", {300, 302}, {300}}, {L"classicswitch.exe", {400}, {400}},
        {L"System", {}, {}},       {L"Nothing.exe", {}, {}},         {L"", {}, {}},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        const std::wstring lowered = AsciiLowerCase(c.name);
        EXPECT_EQ(SelectProcesses(kFallbackList, lowered, ProcessQuestion::StillRunning, kOwnId), c.stillRunning);
        EXPECT_EQ(SelectProcesses(kFallbackList, lowered, ProcessQuestion::MayBeEnded, kOwnId), c.mayBeEnded);
    }
}

TEST(ProcessFilter, WithoutItsOwnEntryTheProgramEndsNothing)
{
    std::vector<ListedProcess> list = kFallbackList;
    std::erase_if(list, [](const ListedProcess& entry) { return entry.processId == kOwnId; });
    EXPECT_TRUE(SelectProcesses(list, L"mini.exe", ProcessQuestion::MayBeEnded, kOwnId).empty());
    // Still waited for: every copy, whatever its session.
    EXPECT_EQ(SelectProcesses(list, L"mini.exe", ProcessQuestion::StillRunning, kOwnId),
              (std::vector<DWORD>{300, 301, 302}));

    // Its own entry with an unknown session is the same as no entry.
    for (ListedProcess& entry : list)
        entry.session = kUnknown;
    list.push_back(ListedProcess{kOwnId, L"ClassicSwitch.exe", kUnknown});
    EXPECT_TRUE(SelectProcesses(list, L"mini.exe", ProcessQuestion::MayBeEnded, kOwnId).empty());
    EXPECT_EQ(SelectProcesses(list, L"classicswitch.exe", ProcessQuestion::StillRunning, kOwnId),
              (std::vector<DWORD>{400}));
}

}  // namespace
