/*
 * Trusts the test root for as long as the object lives. The constructor runs the trust_root helper
 * with "add", and the destructor runs it with "remove", but only when the add succeeded.
 */
#include "trusted_test_root.h"

#include "child_process.h"
#include "test_paths.h"

namespace {
bool RunTrustRoot(const wchar_t* action)
{
    ChildProcess program(Quoted(TestProgramPath(L"trust_root.exe")) + L" " + action + L" " +
                         Quoted(TrustFixturePath(L"pki\\root.der")));
    // Starting at 1 means a wait that never stores a code counts as failure.
    DWORD exitCode = 1;
    return program.Started() && program.Wait(30000, &exitCode) && exitCode == 0;
}
}  // namespace

TrustedTestRoot::TrustedTestRoot() : m_trusted(RunTrustRoot(L"add")) {}

TrustedTestRoot::~TrustedTestRoot()
{
    if (m_trusted)
        RunTrustRoot(L"remove");
}
