/*
 * Turns an installer check's result into the text written for a refusal, and decides whether a
 * refusal is worth a network pass. Each refusal kind maps to a short reason, with an error code, a
 * quoted publisher or a table problem added where the kind has one. The reason is prefixed when
 * the signature checked was this program's own.
 */
#include "installer_check.h"

#include "chain_status.h"

namespace {

CString HexCode(DWORD code)
{
    // Always ten characters plus the terminator; the eight nibbles are written from the highest,
    // so 5 becomes 0x00000005.
    wchar_t text[11] = L"0x";
    for (int i = 0; i < 8; ++i)
        text[2 + i] = L"0123456789ABCDEF"[(code >> (28 - 4 * i)) & 0xF];
    text[10] = L'\0';
    return CString(text);
}

CString Quoted(const CString& text)
{
    return CString(L"\"") + text + L"\"";
}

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

CString ErrorCodeText(DWORD error, const CString& errorText)
{
    CString text(L"error ");
    // Codes with the top bit set show in hex, so 2147942405 reads 0x80070005, while smaller codes
    // stay decimal, as in "error 5: ".
    text += (error & 0x80000000u) ? HexCode(error) : DecimalString(error);
    text += L": ";
    text += errorText;
    return text;
}

bool WorthANetworkPass(InstallerRefusal refusal, DWORD error)
{
    // Either refusal may carry the chain's error, depending on who found it.
    return (refusal == InstallerRefusal::UntrustedRoot || refusal == InstallerRefusal::SignatureInvalid) &&
           IsChainError(error);
}

CString InstallerRefusalText(const InstallerCheckResult& result, const CString& errorText)
{
    const CString reason = ReasonText(result, errorText);
    // Keeps the same reason but names this program, as in "this program's signature cannot be
    // verified: unsigned".
    return result.ownSignature ? CString(L"this program's signature cannot be verified: ") + reason : reason;
}
