// The installer's signature check itself, in this process, against files
// signed with the release's own tools by a test PKI whose root is trusted in
// the prefix: who may start, who is refused and why, and that the checked
// file stays exactly as it was checked while it is held.
#include "support/test_paths.h"
#include "support/text_files.h"
#include "support/trusted_test_root.h"
#include "workflow/installer_trust.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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
}

const FileCase kFiles[] = {
    {"PublisherA", L"setup-A.exe", InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, kPublisherA},
    {"RenewalOfA", L"setup-A-renewed.exe", InstallerCheckStatus::Trusted, InstallerRefusal::None, 0, kPublisherA},
    // B's organisation differs from A's by two punctuation marks.
    {"PublisherB", L"setup-B.exe", InstallerCheckStatus::Refused, InstallerRefusal::AnotherPublisher, 0,
     L"O=Ovrillo Test Software Co. Ltd,"},
    {"ImpostorWithItsOwnRoot", L"setup-impostor.exe", InstallerCheckStatus::Refused, InstallerRefusal::UntrustedRoot,
     static_cast<DWORD>(CERT_E_UNTRUSTEDROOT), kPublisherA},
    {"ImpostorWithoutARoot", L"setup-impostor-alone.exe", InstallerCheckStatus::Refused,
     InstallerRefusal::UntrustedRoot, 0, kPublisherA},
    {"Unsigned", L"setup-unsigned.exe", InstallerCheckStatus::Refused, InstallerRefusal::Unsigned, 0, L""},
    {"OneByteChanged", L"setup-A-tampered.exe", InstallerCheckStatus::Refused, InstallerRefusal::SignatureInvalid,
     static_cast<DWORD>(TRUST_E_BAD_DIGEST), L""},
    {"Truncated", L"hostile-truncated.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"past the end of the file"},
    {"TablePastTheEnd", L"hostile-table-past-end.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable,
     0, L"past the end of the file"},
    {"HugeTableSize", L"hostile-huge-table-size.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable,
     0, L"past the end of the file"},
    {"HugeTable", L"hostile-huge-table.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"larger than any signature"},
    {"RandomSignature", L"hostile-random-signature.exe", InstallerCheckStatus::Refused,
     InstallerRefusal::MalformedTable, 0, L"certificate table malformed"},
    {"TwoSignatures", L"hostile-two-signatures.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"2 signatures"},
    {"NotAProgram", L"hostile-not-a-program.exe", InstallerCheckStatus::Refused, InstallerRefusal::MalformedTable, 0,
     L"not a Windows program"},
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

    const InstallerCheckResult unsignedProgram = Check(L"setup-unsigned.exe", setupA).result;
    EXPECT_TRUE(unsignedProgram.ownSignature);
    EXPECT_EQ(unsignedProgram.refusal, InstallerRefusal::Unsigned);

    EXPECT_EQ(Check(L"ClassicSwitch-B.exe", setupB).result.status, InstallerCheckStatus::Trusted);
    const InstallerCheckResult otherPublisher = Check(L"ClassicSwitch-B.exe", setupA).result;
    EXPECT_EQ(otherPublisher.refusal, InstallerRefusal::AnotherPublisher);
    EXPECT_FALSE(otherPublisher.ownSignature);
}

// A path with nothing behind it is reported as such (the switch looks again
// once a file is there); a folder, or a file someone holds open for writing,
// cannot be held and is refused with the system's error.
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

    const std::wstring written = folder + L"\\Written.exe";
    ASSERT_TRUE(::CopyFileW(TrustFixturePath(L"setup-A.exe").c_str(), written.c_str(), FALSE));
    HANDLE writer = ::CreateFileW(written.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    const InstallerCheckResult beingWritten = Check(L"ClassicSwitch-A.exe", written).result;
    EXPECT_EQ(beingWritten.refusal, InstallerRefusal::CannotOpen);
    EXPECT_EQ(beingWritten.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    ::CloseHandle(writer);
    DeleteTree(folder);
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
