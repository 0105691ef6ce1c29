// The installer's signature check itself, in this process, against files
// signed with the release's own tools by a test PKI whose root is trusted in
// the prefix: who may start, who is refused and why, and that the checked
// file stays exactly as it was checked while it is held.
#include "authenticode_api.h"
#include "support/child_process.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/trusted_test_root.h"
#include "busy_file.h"
#include "installer_trust.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kPublisherA[] = L"Ovrillo Test Software Co., Ltd.";

std::string Narrow(const std::wstring& text)
{
    return AnsiFromWide(text);
}

class InstallerTrust : public testing::Test {
protected:
    static void SetUpTestSuite() { s_root = new TrustedTestRoot(); }
    static void TearDownTestSuite()
    {
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_root && s_root->IsTrusted()) << "the test root could not be trusted"; }

    static InstallerCheckOutcome Check(const wchar_t* program, const std::wstring& installer)
    {
        const ULONGLONG started = ::GetTickCount64();
        InstallerCheckOutcome outcome = CheckInstallerTrust(TrustFixturePath(program).c_str(), installer.c_str());
        std::printf("%-36ls %5llu ms\n", installer.substr(installer.find_last_of(L'\\') + 1).c_str(),
                    ::GetTickCount64() - started);
        return outcome;
    }

private:
    static TrustedTestRoot* s_root;
};

TrustedTestRoot* InstallerTrust::s_root = nullptr;

struct FileCase {
    const char* label;
    const wchar_t* installer;  // in the signed test files
    InstallerCheckStatus status;
    InstallerRefusal refusal;
    DWORD error;              // 0: any
    const wchar_t* contains;  // in the publisher or the problem
    bool networkPass;         // the second pass, which may fetch a missing root, decided
};

class InstallerFiles : public InstallerTrust, public testing::WithParamInterface<FileCase> {};

// Signed by A, the program's publisher, or by a renewal of A with a new key
// from another authority: trusted. Anything else: refused, and why.
TEST_P(InstallerFiles, AreTrustedOnlyWhenSignedByThisProgramsPublisher)
{
    const FileCase& c = GetParam();
    const InstallerCheckOutcome outcome = Check(L"ClassicSwitch-A.exe", TrustFixturePath(c.installer));
    const InstallerCheckResult& result = outcome.result;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_FALSE(result.ownSignature);
    if (c.error) {
        EXPECT_EQ(result.error, c.error) << std::hex << result.error;
    }
    const std::wstring said = result.publisher.Str() + result.problem.Str();
    EXPECT_NE(said.find(c.contains), std::wstring::npos) << Narrow(said);
    // Only a trusted installer is held; a refused one is let go at once.
    EXPECT_EQ(outcome.installer.IsOpen(), c.status == InstallerCheckStatus::Trusted);
    // Only a chain that ends at an untrusted root or nowhere is checked a
    // second time; the second pass found no root here either.
    EXPECT_EQ(result.networkPass, c.networkPass);
    EXPECT_EQ(result.busyMs, 0u);
}

const FileCase kFiles[] = {
    {"PublisherA", L"setup-A.exe", InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, kPublisherA, false},
    {"RenewalOfA", L"setup-A-renewed.exe", InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, kPublisherA,
     false},
    // B's organisation differs from A's by two punctuation marks.
    {"PublisherB", L"setup-B.exe", InstallerCheckStatus::Refused, InstallerRefusal::AnotherPublisher, 0,
     L"O=Ovrillo Test Software Co. Ltd,", false},
    {"ImpostorWithItsOwnRoot", L"setup-impostor.exe", InstallerCheckStatus::Refused, InstallerRefusal::UntrustedRoot,
     static_cast<DWORD>(CERT_E_UNTRUSTEDROOT), kPublisherA, true},
    {"ImpostorWithoutARoot", L"setup-impostor-alone.exe", InstallerCheckStatus::Refused,
     InstallerRefusal::UntrustedRoot, 0, kPublisherA, true},
    {"Unsigned", L"setup-unsigned.exe", InstallerCheckStatus::Refused, InstallerRefusal::Unsigned, 0, L"", false},
    {"OneByteChanged", L"setup-A-tampered.exe", InstallerCheckStatus::Refused, InstallerRefusal::SignatureInvalid,
     static_cast<DWORD>(TRUST_E_BAD_DIGEST), L"", false},
    {"Truncated", L"hostile-truncated.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"past the end of the file", false},
    {"TablePastTheEnd", L"hostile-table-past-end.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable,
     0, L"past the end of the file", false},
    {"HugeTableSize", L"hostile-huge-table-size.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable,
     0, L"past the end of the file", false},
    {"HugeTable", L"hostile-huge-table.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"larger than any signature", false},
    {"RandomSignature", L"hostile-random-signature.exe", InstallerCheckStatus::Refused,
     InstallerRefusal::MalformedTable, 0, L"certificate table malformed", false},
    {"TwoSignatures", L"hostile-two-signatures.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"2 signatures", false},
    {"NotAProgram", L"hostile-not-a-program.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"not a Windows program", false},
};

INSTANTIATE_TEST_SUITE_P(Signed, InstallerFiles, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& p) { return std::string(p.param.label); });

// A program that carries a signature it cannot verify trusts nothing; one
// signed by B trusts B's installers and not A's.
TEST_F(InstallerTrust, TheProgramsOwnSignatureDecidesWhoseInstallersItTrusts)
{
    const std::wstring setupA = TrustFixturePath(L"setup-A.exe");
    const std::wstring setupB = TrustFixturePath(L"setup-B.exe");

    const InstallerCheckResult broken = Check(L"ClassicSwitch-bad-signature.exe", setupA).result;
    EXPECT_EQ(broken.status, InstallerCheckStatus::Refused);
    EXPECT_TRUE(broken.ownSignature);
    EXPECT_EQ(broken.refusal, InstallerRefusal::SignatureInvalid);
    EXPECT_EQ(broken.error, static_cast<DWORD>(TRUST_E_BAD_DIGEST));
    EXPECT_FALSE(broken.networkPass);

    const InstallerCheckResult unsignedProgram = Check(L"setup-unsigned.exe", setupA).result;
    EXPECT_TRUE(unsignedProgram.ownSignature);
    EXPECT_EQ(unsignedProgram.refusal, InstallerRefusal::Unsigned);

    EXPECT_EQ(Check(L"ClassicSwitch-B.exe", setupB).result.status, InstallerCheckStatus::Trusted);
    const InstallerCheckResult otherPublisher = Check(L"ClassicSwitch-B.exe", setupA).result;
    EXPECT_EQ(otherPublisher.refusal, InstallerRefusal::AnotherPublisher);
    EXPECT_FALSE(otherPublisher.ownSignature);
}

// Windows on a machine that has not yet installed a root it ships: from the
// stores alone its trust provider refuses the chain with
// CERT_E_UNTRUSTEDROOT; allowed to fetch, it installs the root and accepts.
// Wine has no such root update (and the test machine no network), so this
// stand-in answers that way for one file, and records how each verification
// was asked.
struct Verification {
    std::wstring path;
    bool storesOnly;
};
std::wstring g_coldFile;
std::vector<Verification> g_verifications;
decltype(&::WinVerifyTrust) g_realVerifyTrust = nullptr;

LONG WINAPI ColdRootVerifyTrust(HWND window, GUID* action, LPVOID data)
{
    const LONG status = g_realVerifyTrust(window, action, data);
    const auto* trust = static_cast<const WINTRUST_DATA*>(data);
    if (trust->dwStateAction != WTD_STATEACTION_VERIFY)
        return status;
    const bool storesOnly = (trust->dwProvFlags & WTD_CACHE_ONLY_URL_RETRIEVAL) != 0;
    g_verifications.push_back({trust->pFile->pcwszFilePath, storesOnly});
    return trust->pFile->pcwszFilePath == g_coldFile && storesOnly && status == ERROR_SUCCESS ? CERT_E_UNTRUSTEDROOT
                                                                                              : status;
}

AuthenticodeApi LoadColdRootApi()
{
    AuthenticodeApi api = LoadAuthenticodeApi();
    g_realVerifyTrust = api.WinVerifyTrust;
    api.WinVerifyTrust = &ColdRootVerifyTrust;
    return api;
}

// A root that only the network can supply gets its one second pass, for
// the installer's signature or this program's own, on the same file; a
// chain the stores complete is never fetched for.
TEST_F(InstallerTrust, AColdRootStoreGetsOneSecondPassThatMayFetch)
{
    const std::wstring program = TrustFixturePath(L"ClassicSwitch-A.exe");
    const std::wstring setup = TrustFixturePath(L"setup-A.exe");
    const struct {
        const char* label;
        std::wstring cold;
        bool networkPass;
        std::vector<Verification> asked;
    } cases[] = {
        {"warm store", L"", false, {{program, true}, {setup, true}}},
        {"installer's root missing", setup, true, {{program, true}, {setup, true}, {setup, false}}},
        {"program's own root missing", program, true, {{program, true}, {program, false}, {setup, true}}},
    };
    for (const auto& c : cases) {
        g_coldFile = c.cold;
        g_verifications.clear();
        const InstallerCheckOutcome outcome = CheckInstallerTrust(program.c_str(), setup.c_str(), &LoadColdRootApi);
        EXPECT_EQ(outcome.result.status, InstallerCheckStatus::Trusted) << c.label;
        EXPECT_EQ(outcome.result.networkPass, c.networkPass) << c.label;
        EXPECT_NE(outcome.result.publisher.Str().find(kPublisherA), std::wstring::npos) << c.label;
        ASSERT_EQ(g_verifications.size(), c.asked.size()) << c.label;
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(g_verifications[i].path, c.asked[i].path) << c.label << " #" << i;
            EXPECT_EQ(g_verifications[i].storesOnly, c.asked[i].storesOnly) << c.label << " #" << i;
        }
    }
    g_coldFile.clear();
}

// A path with nothing behind it is reported as such (the switch looks again
// once a file is there); a folder cannot be held and is refused at once with
// the system's error.
TEST_F(InstallerTrust, WhatCannotBeHeldIsNotChecked)
{
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"cs-trust-" + std::to_wstring(::GetCurrentProcessId());
    DeleteTree(folder);
    ASSERT_TRUE(CreateFolders(folder + L"\\Setup.exe"));  // a folder by the installer's name

    EXPECT_EQ(Check(L"ClassicSwitch-A.exe", folder + L"\\Missing.exe").result.status, InstallerCheckStatus::NotFound);
    EXPECT_EQ(Check(L"ClassicSwitch-A.exe", folder + L"\\No Folder\\Setup.exe").result.status,
              InstallerCheckStatus::NotFound);
    const InstallerCheckResult asFolder = Check(L"ClassicSwitch-A.exe", folder + L"\\Setup.exe").result;
    EXPECT_EQ(asFolder.refusal, InstallerRefusal::CannotOpen);
    EXPECT_EQ(asFolder.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));

    EXPECT_EQ(asFolder.busyMs, 0u);
    DeleteTree(folder);
}

// Another Windows program holding the installer open for writing, shared
// with nobody, as a download or a copy still being written does.
class HeldByAnotherProgram : public InstallerTrust {
protected:
    void SetUp() override
    {
        InstallerTrust::SetUp();
        wchar_t temp[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
        m_folder = std::wstring(temp) + L"cs-busy-" + std::to_wstring(::GetCurrentProcessId());
        DeleteTree(m_folder);
        ASSERT_TRUE(CreateFolders(m_folder));
        m_setup = m_folder + L"\\Setup.exe";
        ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"setup-A.exe").c_str(), m_setup.c_str(), FALSE));
    }
    void TearDown() override
    {
        m_holder.reset();
        DeleteTree(m_folder);
    }
    // Starts the holder for ms and returns once it holds the file.
    ::testing::AssertionResult Hold(unsigned long ms)
    {
        const std::wstring marker = m_folder + L"\\holding";
        m_holder = std::make_unique<ChildProcess>(Quoted(TestProgramPath(L"file_holder.exe")) + L" " + Quoted(m_setup) +
                                                  L" " + std::to_wstring(ms) + L" " + Quoted(marker));
        if (!m_holder->Started())
            return ::testing::AssertionFailure() << "file_holder did not start";
        for (int i = 0; i < 500; ++i) {
            if (::GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES)
                return ::testing::AssertionSuccess();
            if (!m_holder->Running())
                return ::testing::AssertionFailure() << "file_holder ended without holding the file";
            ::Sleep(10);
        }
        return ::testing::AssertionFailure() << "file_holder did not hold the file within 5 s";
    }
    bool HolderEndsWell(DWORD timeoutMs)
    {
        DWORD code = 99;
        return m_holder->Wait(timeoutMs, &code) && code == 0;
    }

    std::wstring m_folder;
    std::wstring m_setup;
    std::unique_ptr<ChildProcess> m_holder;
};

// Let go within the wait: the check opens it then, trusts it, and says how
// long it waited.
TEST_F(HeldByAnotherProgram, ForAMomentTheCheckWaitsAndTrusts)
{
    ASSERT_TRUE(Hold(1500));
    InstallerCheckOutcome outcome = Check(L"ClassicSwitch-A.exe", m_setup);
    EXPECT_EQ(outcome.result.status, InstallerCheckStatus::Trusted);
    EXPECT_GT(outcome.result.busyMs, 500u);
    EXPECT_LT(outcome.result.busyMs, kBusyGiveUpMs);
    EXPECT_FALSE(outcome.result.networkPass);
    EXPECT_TRUE(outcome.installer.IsOpen());
    EXPECT_TRUE(HolderEndsWell(5000));
}

// Held past the wait: refused with the sharing violation after ten seconds,
// before the holder lets go.
TEST_F(HeldByAnotherProgram, PastTenSecondsTheCheckRefuses)
{
    ASSERT_TRUE(Hold(11000));
    const InstallerCheckOutcome outcome = Check(L"ClassicSwitch-A.exe", m_setup);
    EXPECT_EQ(outcome.result.status, InstallerCheckStatus::Refused);
    EXPECT_EQ(outcome.result.refusal, InstallerRefusal::CannotOpen);
    EXPECT_EQ(outcome.result.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_GE(outcome.result.busyMs, kBusyGiveUpMs);
    EXPECT_FALSE(outcome.installer.IsOpen());
    EXPECT_TRUE(HolderEndsWell(5000));
}

// While a trusted installer is held, nobody can write, rename, replace or
// delete it, and its path names it; once let go, all of that works again.
TEST_F(InstallerTrust, ATrustedInstallerStaysAsCheckedWhileHeld)
{
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"cs-held-" + std::to_wstring(::GetCurrentProcessId());
    DeleteTree(folder);
    ASSERT_TRUE(CreateFolders(folder));
    const std::wstring setup = folder + L"\\Setup.exe";
    const std::wstring other = folder + L"\\Other.exe";
    const std::wstring moved = folder + L"\\Moved.exe";
    ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"setup-A.exe").c_str(), setup.c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"setup-B.exe").c_str(), other.c_str(), FALSE));

    InstallerCheckOutcome outcome = Check(L"ClassicSwitch-A.exe", setup);
    ASSERT_EQ(outcome.result.status, InstallerCheckStatus::Trusted);
    EXPECT_TRUE(PathNamesHeldFile(outcome.installer, setup.c_str()));
    EXPECT_FALSE(PathNamesHeldFile(outcome.installer, other.c_str()));

    EXPECT_EQ(::CreateFileW(setup.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(::DeleteFileW(setup.c_str()));
    EXPECT_FALSE(::MoveFileExW(setup.c_str(), moved.c_str(), 0));
    EXPECT_FALSE(::CopyFileW(other.c_str(), setup.c_str(), FALSE));
    EXPECT_FALSE(::MoveFileExW(other.c_str(), setup.c_str(), MOVEFILE_REPLACE_EXISTING));
    // Reading it, as the system does to start it, is allowed.
    HANDLE reader = ::CreateFileW(setup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE)
        ::CloseHandle(reader);

    outcome.installer.Close();
    EXPECT_FALSE(PathNamesHeldFile(outcome.installer, setup.c_str()));
    EXPECT_TRUE(::MoveFileExW(setup.c_str(), moved.c_str(), 0));
    DeleteTree(folder);
}

// This test program is unsigned, and its image says so without a file read.
TEST(ThisProgram, CarriesNoSignatureWhenUnsigned)
{
    EXPECT_FALSE(ThisProgramCarriesSignature());
    const CString path = ThisProgramPath();
    EXPECT_NE(path.Str().find(L"installer_trust_tests.exe"), std::wstring::npos) << AnsiFromWide(path.Str());
}

}  // namespace
