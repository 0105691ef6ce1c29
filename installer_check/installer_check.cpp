/*
 * Turns the outcome of an installer's signature check into the reason the trace prints, and
 * decides whether a refusal earns a second check that may fetch certificates. ReasonText picks one
 * phrase per refusal, and InstallerRefusalText prefixes it when the refusal concerns this
 * program's own signature. WorthANetworkPass relies on IsChainError to recognise a chain that
 * stopped short of a trusted root.
 */
#include "installer_check.h"

#include "chain_status.h"

namespace {

CString Quoted(const CString& text)
{
    return CString(L"\"") + text + L"\"";
}

// Refusals that carry a system code add the code's text, and those that name a signer add the
// quoted distinguished name.
CString ReasonText(const InstallerCheckResult& result, const CString& errorText)
{
    switch (result.refusal) {
    case InstallerRefusal::Unsigned:
        return L"unsigned";
    case InstallerRefusal::SignatureInvalid:
        return CString(L"signature invalid: ") + ErrorCodeText(result.error, errorText);
    case InstallerRefusal::MalformedTable:
        return CString(L"signature invalid: ") + result.problem;
    case InstallerRefusal::UntrustedRoot:
        return CString(L"untrusted root: signed by ") + Quoted(result.publisher);
    case InstallerRefusal::AnotherPublisher:
        return CString(L"another publisher: ") + Quoted(result.publisher);
    case InstallerRefusal::CannotOpen:
        return CString(L"cannot be opened: ") + ErrorCodeText(result.error, errorText);
    case InstallerRefusal::TimedOut:
        return L"check timed out";
    case InstallerRefusal::ChangedAfterCheck:
        return L"changed after the check";
    case InstallerRefusal::CheckFailed:
        return CString(L"check could not run: ") + ErrorCodeText(result.error, errorText);
    case InstallerRefusal::None:
        break;
    }
    // A refusal without a reason is a fault of the check; it is refused all the same.
    return L"not verified";
}

}  // namespace

// For example, UntrustedRoot with CERT_E_CHAINING is worth a pass, while AnotherPublisher never
// is, whatever its error.
bool WorthANetworkPass(InstallerRefusal refusal, DWORD error)
{
    // Either refusal may carry the chain's error, depending on who found it.
    return (refusal == InstallerRefusal::UntrustedRoot || refusal == InstallerRefusal::SignatureInvalid) &&
           IsChainError(error);
}

CString InstallerRefusalText(const InstallerCheckResult& result, const CString& errorText)
{
    const CString reason = ReasonText(result, errorText);
    return result.ownSignature ? CString(L"this program's signature cannot be verified: ") + reason : reason;
}
