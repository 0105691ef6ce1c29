#include "process_list.h"

#include "noncopyable.h"
#include "support/child_process.h"
#include "support/test_paths.h"
#include "exe_name_match.h"
#include "process_utils.h"
#include "scoped_handle.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const ListedProcess* Find(const std::vector<ListedProcess>& list, DWORD processId)
{
    for (const ListedProcess& entry : list) {
        if (entry.processId == processId)
            return &entry;
    }
    return nullptr;
}

DWORD OwnSessionId()
{
    DWORD session = 0;
    EXPECT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &session));
    return session;
}

// A copy of the idle stand-in under a name no other test uses, in a folder
// of its own.
class WalkProbe : public testing::Test {
protected:
    static constexpr wchar_t kName[] = L"CsWalkProbe.exe";

    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
        m_folder = std::wstring(temp) + L"cs-walk-" + std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(m_folder.c_str(), nullptr);
        m_path = m_folder + L"\\" + kName;
        ASSERT_TRUE(::CopyFileW(TestProgramPath(L"gui_idle.exe").c_str(), m_path.c_str(), FALSE));
    }

    void TearDown() override
    {
        ::DeleteFileW(m_path.c_str());
        ::RemoveDirectoryW(m_folder.c_str());
    }

    std::wstring CommandLine() const { return Quoted(m_path) + L" 60000"; }

    // Checks the entry of the child in a list: its name, and the caller's
    // session as a known one.
    static void ExpectListed(const std::vector<ListedProcess>& list, DWORD childId)
    {
        const ListedProcess* child = Find(list, childId);
        ASSERT_NE(child, nullptr) << "pid " << childId << " not among " << list.size() << " entries";
        EXPECT_EQ(AsciiLowerCase(child->exeName.c_str()), AsciiLowerCase(kName));
        EXPECT_TRUE(child->session.known);
        EXPECT_EQ(child->session.sessionId, OwnSessionId());
        const ListedProcess* own = Find(list, ::GetCurrentProcessId());
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->session.known);
        EXPECT_EQ(own->session.sessionId, OwnSessionId());
    }

private:
    std::wstring m_folder;
    std::wstring m_path;
};

TEST_F(WalkProbe, BothWalksSeeAStartedProgramInTheCallersSession)
{
    ChildProcess child(CommandLine());
    ASSERT_TRUE(child.Started());
    {
        SCOPED_TRACE("kernel list");
        ExpectListed(ListProcessesUnopened(), child.Id());
    }
    {
        SCOPED_TRACE("snapshot");
        ExpectListed(ListProcessesFromSnapshot(), child.Id());
    }
    {
        SCOPED_TRACE("either");
        ExpectListed(ListProcesses(), child.Id());
    }
    child.Terminate();
    EXPECT_EQ(Find(ListProcessesUnopened(), child.Id()), nullptr);
}

// The fallback as Windows answers it for an elevated installer: the lookup
// is refused, and the process is waited for but never ended.
SessionLookup RefuseAllButOwn(DWORD processId)
{
    if (processId == ::GetCurrentProcessId())
        return AskSessionOf(processId);
    return SessionLookup{false, 0};
}

TEST_F(WalkProbe, ARefusedSessionLookupIsWaitedForButNotEnded)
{
    ChildProcess child(CommandLine());
    ASSERT_TRUE(child.Started());
    const std::vector<ListedProcess> list = ListProcessesFromSnapshot(RefuseAllButOwn);
    const ListedProcess* entry = Find(list, child.Id());
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->session.known);
    const std::wstring lowered = AsciiLowerCase(kName);
    const DWORD ownId = ::GetCurrentProcessId();
    EXPECT_EQ(SelectProcesses(list, lowered, ProcessQuestion::StillRunning, ownId), std::vector<DWORD>{child.Id()});
    EXPECT_TRUE(SelectProcesses(list, lowered, ProcessQuestion::MayBeEnded, ownId).empty());
    EXPECT_TRUE(child.Running());
}

// A security descriptor with an empty access list: nobody may open the
// process (its creator keeps the handle CreateProcess gave).
class DenyAllDescriptor : private CNoCopy {
public:
    DenyAllDescriptor()
    {
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1, &m_descriptor, nullptr);
    }
    ~DenyAllDescriptor() { ::LocalFree(m_descriptor); }
    PSECURITY_DESCRIPTOR Get() const { return m_descriptor; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
};

// Nobody may open such a process, as a normal-level program may not open an
// elevated one on Windows (Wine applies the descriptor too). The kernel's
// list sees it all the same, with its session; asking the process itself, as
// the fallback does, cannot tell its session.
TEST_F(WalkProbe, AProcessNobodyMayOpenIsListedWithItsSession)
{
    DenyAllDescriptor descriptor;
    ASSERT_NE(descriptor.Get(), nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    ChildProcess child(CommandLine(), ChildProcess::Suspended{}, &attributes);
    ASSERT_TRUE(child.Started());
    {
        ScopedHandle opened(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.Id()));
        ASSERT_FALSE(opened.Valid()) << "the process can be opened: nothing below would be shown";
    }

    ExpectListed(ListProcessesUnopened(), child.Id());
    ExpectListed(ListProcesses(), child.Id());
    const std::vector<ListedProcess> snapshot = ListProcessesFromSnapshot();
    const ListedProcess* asked = Find(snapshot, child.Id());
    ASSERT_NE(asked, nullptr);
    EXPECT_FALSE(asked->session.known);

    EXPECT_TRUE(IsProcessRunning(kName));
    // Its session is known to be ours, so ending it is asked for, and refused.
    std::vector<TerminationRequest> requests;
    EXPECT_FALSE(KillProcessByName(kName, &requests));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].processId, child.Id());
    EXPECT_FALSE(requests[0].opened);
    std::wstring path = L"untouched";
    EXPECT_FALSE(GetProcessImagePath(kName, path));
    EXPECT_EQ(path, L"untouched");

    child.Terminate();
    EXPECT_FALSE(IsProcessRunning(kName));
}

TEST(ProcessList, TheKernelListNamesEveryProcessOnce)
{
    const std::vector<ListedProcess> list = ListProcessesUnopened();
    ASSERT_FALSE(list.empty()) << "NtQuerySystemInformation gave no list";
    std::vector<DWORD> ids;
    for (const ListedProcess& entry : list) {
        EXPECT_FALSE(entry.exeName.empty()) << "pid " << entry.processId;
        EXPECT_EQ(entry.exeName.find(L'\\'), std::wstring::npos) << "a name, not a path";
        EXPECT_TRUE(entry.session.known);
        ids.push_back(entry.processId);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a process listed twice";

    wchar_t self[MAX_PATH];
    const std::wstring path(self, ::GetModuleFileNameW(nullptr, self, MAX_PATH));
    const ListedProcess* own = Find(list, ::GetCurrentProcessId());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(AsciiLowerCase(own->exeName.c_str()), AsciiLowerCase(path.substr(path.find_last_of(L'\\') + 1).c_str()));
}

}  // namespace
