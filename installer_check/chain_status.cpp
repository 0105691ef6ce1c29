#include "chain_status.h"

#include <wincrypt.h>

DWORD ChainStatusError(DWORD errorStatus)
{
    // Validity periods that do not nest (an intermediate outliving its
    // root) occur in real hierarchies and Windows has long let them pass.
    const DWORD ignored =
        CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION | CERT_TRUST_IS_NOT_TIME_NESTED;
    const DWORD status = errorStatus & ~ignored;
    // The more telling cause first, when a chain has several.
    const struct {
        DWORD bits;
        HRESULT error;
    } causes[] = {
        {CERT_TRUST_IS_REVOKED, CRYPT_E_REVOKED},
        {CERT_TRUST_IS_NOT_SIGNATURE_VALID, TRUST_E_CERT_SIGNATURE},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, CERT_E_UNTRUSTEDROOT},
        {CERT_TRUST_IS_PARTIAL_CHAIN, CERT_E_CHAINING},
        {CERT_TRUST_IS_CYCLIC, CERT_E_CHAINING},
        {CERT_TRUST_IS_NOT_TIME_VALID, CERT_E_EXPIRED},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, CERT_E_WRONG_USAGE},
        {CERT_TRUST_INVALID_BASIC_CONSTRAINTS, TRUST_E_BASIC_CONSTRAINTS},
    };
    for (const auto& cause : causes) {
        if (status & cause.bits)
            return static_cast<DWORD>(cause.error);
    }
    // Any other bit is a fault the table does not name: still no trust.
    return status ? static_cast<DWORD>(CERT_E_CHAINING) : 0;
}

bool IsChainError(DWORD error)
{
    return error == static_cast<DWORD>(CERT_E_UNTRUSTEDROOT) || error == static_cast<DWORD>(CERT_E_CHAINING);
}
