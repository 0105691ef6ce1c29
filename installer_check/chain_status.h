#pragma once
#include "win32_base.h"

// The error that a certificate chain's status bits (CERT_TRUST_STATUS's
// dwErrorStatus) stand for, as the HRESULT that Windows' own policy gives
// for it; 0 when the bits say nothing against the chain. A revocation status
// that cannot be told offline says nothing against it: revocation is read
// from what the machine already knows, and an offline machine must still
// switch; nor do validity periods that do not nest. A chain that ends at an untrusted root, or that cannot be
// completed to any root, gives CERT_E_UNTRUSTEDROOT or CERT_E_CHAINING.
DWORD ChainStatusError(DWORD errorStatus);

// Whether error says the chain could not be completed to a trusted root
// (CERT_E_UNTRUSTEDROOT, CERT_E_CHAINING), as the chain policy, the chain's
// own status or Windows' trust provider report it.
bool IsChainError(DWORD error);
