#include "installer_trust.h"

#include "authenticode_api.h"
#include "busy_file.h"
#include "certificate_table.h"
#include "chain_status.h"

#include <vector>

namespace {

constexpr DWORD kHeaderBytes = 4096;
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

InstallerCheckResult Refusal(InstallerRefusal refusal, DWORD error = 0)
{
    InstallerCheckResult result;
    result.status = InstallerCheckStatus::Refused;
    result.refusal = refusal;
    result.error = error;
    return result;
}

InstallerCheckResult Malformed(const CString& problem)
{
    InstallerCheckResult result = Refusal(InstallerRefusal::MalformedTable);
    result.problem = problem;
    return result;
}

bool ReadAt(HANDLE file, unsigned long long offset, BYTE* buffer, DWORD length, DWORD& error)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(file, position, nullptr, FILE_BEGIN)) {
        error = ::GetLastError();
        return false;
    }
    DWORD done = 0;
    while (done < length) {
        DWORD read = 0;
        if (!::ReadFile(file, buffer + done, length - done, &read, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (read == 0) {
            error = ERROR_HANDLE_EOF;
            return false;
        }
        done += read;
    }
    return true;
}

void RewindToStart(HANDLE file)
{
    LARGE_INTEGER start{};
    ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

// The certificate table's shape, read from the open file: a file that fails
// here is refused before Windows parses a byte of its signature.
bool TableHasTheSignedShape(HANDLE file, InstallerCheckResult& refusal)
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size)) {
        refusal = Refusal(InstallerRefusal::CannotOpen, ::GetLastError());
        return false;
    }
    const unsigned long long fileSize = static_cast<unsigned long long>(size.QuadPart);
    std::vector<BYTE> headers(fileSize < kHeaderBytes ? static_cast<size_t>(fileSize) : kHeaderBytes);
    DWORD error = 0;
    if (!ReadAt(file, 0, headers.data(), static_cast<DWORD>(headers.size()), error)) {
        refusal = Refusal(InstallerRefusal::CannotOpen, error);
        return false;
    }
    const CertificateTablePlace place = LocateCertificateTable(headers.data(), headers.size());
    if (place.kind == CertificateTablePlace::Kind::Unsigned) {
        refusal = Refusal(InstallerRefusal::Unsigned);
        return false;
    }
    const CString placeProblem = CertificateTablePlaceProblem(place, fileSize);
    if (!placeProblem.IsEmpty()) {
        refusal = Malformed(placeProblem);
        return false;
    }
    std::vector<BYTE> table(place.size);
    if (!ReadAt(file, place.offset, table.data(), place.size, error)) {
        refusal = Refusal(InstallerRefusal::CannotOpen, error);
        return false;
    }
    const CString contentProblem = CertificateTableContentProblem(table.data(), table.size());
    if (!contentProblem.IsEmpty()) {
        refusal = Malformed(contentProblem);
        return false;
    }
    // The trust provider reads the same handle from its start.
    RewindToStart(file);
    return true;
}

// The trust provider's state for one file, closed on every path.
enum class TrustPass {
    StoresOnly,  // from what the machine already has: never waits on the network
    MayFetch,    // may fetch what the stores lack: a root Windows ships but has not installed
};

class TrustState : private CNoCopy {
public:
    TrustState(const AuthenticodeApi& api, HANDLE file, const wchar_t* path, TrustPass pass) : m_api(api)
    {
        m_file.cbStruct = sizeof m_file;
        m_file.pcwszFilePath = path;
        m_file.hFile = file;
        m_data.cbStruct = sizeof m_data;
        m_data.dwUIChoice = WTD_UI_NONE;
        // The first pass reads revocation and chains from what the machine
        // already knows: an offline machine never waits on the network for
        // a good installer. Only a chain that the stores could not complete
        // to a trusted root gets a second pass that may fetch.
        m_data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
        m_data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
        if (pass == TrustPass::StoresOnly)
            m_data.dwProvFlags |= WTD_CACHE_ONLY_URL_RETRIEVAL;
        m_data.dwUnionChoice = WTD_CHOICE_FILE;
        m_data.pFile = &m_file;
        m_data.dwStateAction = WTD_STATEACTION_VERIFY;
        m_status = m_api.WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    ~TrustState()
    {
        m_data.dwStateAction = WTD_STATEACTION_CLOSE;
        m_api.WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &m_action, &m_data);
    }
    LONG Status() const { return m_status; }
    HANDLE StateData() const { return m_data.hWVTStateData; }

private:
    const AuthenticodeApi& m_api;
    GUID m_action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_FILE_INFO m_file{};
    WINTRUST_DATA m_data{};
    LONG m_status = 0;
};

// Who signed a file whose signature Windows accepted and whose chain ends at
// a trusted root.
struct Signer {
    std::vector<BYTE> subject;  // the encoded distinguished name
    CString name;               // the same as text, for the trace
};

CString NameText(const AuthenticodeApi& api, CERT_NAME_BLOB& name)
{
    const DWORD format = CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG;
    const DWORD length = api.CertNameToStrW(X509_ASN_ENCODING, &name, format, nullptr, 0);
    if (length <= 1)
        return CString();
    std::wstring text(length, L'\0');
    api.CertNameToStrW(X509_ASN_ENCODING, &name, format, &text[0], length);
    text.resize(length - 1);
    return CString(std::move(text));
}

// Windows' verdict on the signature first; then, on the chain it built, the
// Authenticode policy run here: a trust provider may accept a chain whose
// root nobody trusts (Wine's does), the policy does not.
bool VerifySignerOnce(const AuthenticodeApi& api, HANDLE file, const wchar_t* path, TrustPass pass, Signer& signer,
                      InstallerCheckResult& refusal)
{
    const TrustState state(api, file, path, pass);
    const DWORD status = static_cast<DWORD>(state.Status());
    // Windows' own provider refuses an untrusted root or an incomplete chain
    // itself (Wine's lets it pass, and the policy below finds it): the same
    // refusal either way, and its signer is still in the state.
    const bool chainRefused = IsChainError(status);
    if (status != ERROR_SUCCESS && !chainRefused) {
        refusal = status == static_cast<DWORD>(TRUST_E_NOSIGNATURE)
                      ? Refusal(InstallerRefusal::Unsigned)
                      : Refusal(InstallerRefusal::SignatureInvalid, status);
        return false;
    }
    CRYPT_PROVIDER_DATA* provider = api.WTHelperProvDataFromStateData(state.StateData());
    CRYPT_PROVIDER_SGNR* signerInfo = provider ? api.WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    CRYPT_PROVIDER_CERT* signerCert = signerInfo ? api.WTHelperGetProvCertFromChain(signerInfo, 0) : nullptr;
    const bool hasSigner = signerInfo && signerInfo->pChainContext && signerCert && signerCert->pCert;
    if (hasSigner) {
        CERT_NAME_BLOB& subject = signerCert->pCert->pCertInfo->Subject;
        signer.subject.assign(subject.pbData, subject.pbData + subject.cbData);
        signer.name = NameText(api, subject);
    }
    if (chainRefused) {
        refusal = Refusal(InstallerRefusal::UntrustedRoot, status);
        refusal.publisher = signer.name;
        return false;
    }
    if (!hasSigner) {
        refusal = Refusal(InstallerRefusal::SignatureInvalid, static_cast<DWORD>(TRUST_E_NO_SIGNER_CERT));
        return false;
    }

    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    // A revocation status the machine cannot tell offline does not refuse;
    // a certificate it knows to be revoked does.
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS verdict{};
    verdict.cbSize = sizeof verdict;
    if (!api.CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, signerInfo->pChainContext, &policy,
                                              &verdict)) {
        refusal = Refusal(InstallerRefusal::SignatureInvalid, ::GetLastError());
        return false;
    }
    // The chain's own status as well: a policy may pass a chain that it
    // could not complete (Wine's does), which is no trust at all.
    const DWORD chainError = verdict.dwError != ERROR_SUCCESS
                                 ? verdict.dwError
                                 : ChainStatusError(signerInfo->pChainContext->TrustStatus.dwErrorStatus);
    if (IsChainError(chainError)) {
        refusal = Refusal(InstallerRefusal::UntrustedRoot, chainError);
        refusal.publisher = signer.name;
        return false;
    }
    if (chainError != ERROR_SUCCESS) {
        refusal = Refusal(InstallerRefusal::SignatureInvalid, chainError);
        return false;
    }
    return true;
}

// What every answer carries besides its verdict: how long the files were
// busy, and whether a second pass decided.
struct CheckNotes {
    unsigned long busyMs = 0;
    bool networkPass = false;
};

// A first pass from the machine's stores alone; a chain they could not
// complete to a trusted root gets one more, on the same held file, that may
// fetch what they lack.
bool VerifySigner(const AuthenticodeApi& api, HANDLE file, const wchar_t* path, Signer& signer,
                  InstallerCheckResult& refusal, CheckNotes& notes)
{
    if (VerifySignerOnce(api, file, path, TrustPass::StoresOnly, signer, refusal))
        return true;
    if (!WorthANetworkPass(refusal.refusal, refusal.error))
        return false;
    notes.networkPass = true;
    RewindToStart(file);
    refusal = InstallerCheckResult();
    return VerifySignerOnce(api, file, path, TrustPass::MayFetch, signer, refusal);
}

bool CheckSignedFile(const AuthenticodeApi& api, HANDLE file, const wchar_t* path, Signer& signer,
                     InstallerCheckResult& refusal, CheckNotes& notes)
{
    return TableHasTheSignedShape(file, refusal) && VerifySigner(api, file, path, signer, refusal, notes);
}

// Opens and holds a file, waiting while another program holds it.
CHeldFile OpenHeldWhileBusy(const wchar_t* path, DWORD& error, CheckNotes& notes)
{
    CHeldFile held;
    SystemClock clock;
    unsigned long waitedMs = 0;
    error = OpenWhileBusy(
        [&] {
            DWORD openError = 0;
            held = CHeldFile::Open(path, openError);
            return openError;
        },
        clock, waitedMs);
    notes.busyMs += waitedMs;
    return held;
}

bool SameName(const AuthenticodeApi& api, std::vector<BYTE>& a, std::vector<BYTE>& b)
{
    CERT_NAME_BLOB first{static_cast<DWORD>(a.size()), a.data()};
    CERT_NAME_BLOB second{static_cast<DWORD>(b.size()), b.data()};
    return api.CertCompareCertificateName(kEncoding, &first, &second) != FALSE;
}

// This program's own signature, from its file held the same way: a program
// that carries a signature it cannot verify trusts no installer.
bool VerifyThisProgram(const AuthenticodeApi& api, const wchar_t* programPath, Signer& signer,
                       InstallerCheckResult& refusal, CheckNotes& notes)
{
    DWORD error = 0;
    const CHeldFile program = OpenHeldWhileBusy(programPath, error, notes);
    if (!program.IsOpen())
        refusal = Refusal(InstallerRefusal::CannotOpen, error);
    else if (CheckSignedFile(api, program.Get(), programPath, signer, refusal, notes))
        return true;
    refusal.ownSignature = true;
    return false;
}

bool PathMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& info)
{
    return ::GetFileInformationByHandle(file, &info) != FALSE;
}

InstallerCheckOutcome RunCheck(const wchar_t* programPath, const wchar_t* installerPath, AuthenticodeLoader load,
                               CheckNotes& notes)
{
    InstallerCheckOutcome outcome;
    // Held first: from here on the file cannot change under the check.
    DWORD error = 0;
    CHeldFile installer = OpenHeldWhileBusy(installerPath, error, notes);
    if (!installer.IsOpen()) {
        if (PathMissing(error))
            outcome.result.status = InstallerCheckStatus::NotFound;
        else
            outcome.result = Refusal(InstallerRefusal::CannotOpen, error);
        return outcome;
    }
    // A file of the wrong shape is refused before anything is loaded for it.
    if (!TableHasTheSignedShape(installer.Get(), outcome.result))
        return outcome;
    const AuthenticodeApi api = load();
    if (!api.Complete()) {
        outcome.result = Refusal(InstallerRefusal::CheckFailed, ERROR_MOD_NOT_FOUND);
        return outcome;
    }
    Signer own;
    Signer theirs;
    if (!VerifyThisProgram(api, programPath, own, outcome.result, notes) ||
        !VerifySigner(api, installer.Get(), installerPath, theirs, outcome.result, notes))
        return outcome;
    if (!SameName(api, own.subject, theirs.subject)) {
        outcome.result = Refusal(InstallerRefusal::AnotherPublisher);
        outcome.result.publisher = theirs.name;
        return outcome;
    }
    outcome.result.status = InstallerCheckStatus::Trusted;
    outcome.result.publisher = theirs.name;
    outcome.installer = std::move(installer);
    return outcome;
}

}  // namespace

CHeldFile CHeldFile::Open(const wchar_t* path, DWORD& error)
{
    HANDLE handle = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    return CHeldFile(handle);
}

InstallerCheckOutcome CheckInstallerTrust(const wchar_t* programPath, const wchar_t* installerPath)
{
    return CheckInstallerTrust(programPath, installerPath, &LoadAuthenticodeApi);
}

InstallerCheckOutcome CheckInstallerTrust(const wchar_t* programPath, const wchar_t* installerPath,
                                          AuthenticodeLoader load)
{
    CheckNotes notes;
    InstallerCheckOutcome outcome = RunCheck(programPath, installerPath, load, notes);
    outcome.result.busyMs = notes.busyMs;
    outcome.result.networkPass = notes.networkPass;
    return outcome;
}

bool PathNamesHeldFile(const CHeldFile& held, const wchar_t* path)
{
    if (!held.IsOpen())
        return false;
    // Attributes only: an open that reads no data is not refused by the
    // held file's sharing.
    const CHeldFile now(::CreateFileW(path, FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION heldInfo{};
    BY_HANDLE_FILE_INFORMATION nowInfo{};
    return now.IsOpen() && IdentityOf(held.Get(), heldInfo) && IdentityOf(now.Get(), nowInfo) &&
           heldInfo.dwVolumeSerialNumber == nowInfo.dwVolumeSerialNumber &&
           heldInfo.nFileIndexHigh == nowInfo.nFileIndexHigh && heldInfo.nFileIndexLow == nowInfo.nFileIndexLow;
}

bool ThisProgramCarriesSignature()
{
    // The loader maps the headers as they are in the file, certificate
    // table entry included, and always maps at least their first page.
    const BYTE* image = reinterpret_cast<const BYTE*>(::GetModuleHandleW(nullptr));
    if (!image)
        return true;
    return LocateCertificateTable(image, kHeaderBytes).kind != CertificateTablePlace::Kind::Unsigned;
}

CString ThisProgramPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return CString();
        if (length < path.size()) {
            path.resize(length);
            return CString(std::move(path));
        }
        path.resize(path.size() * 2);
    }
}
