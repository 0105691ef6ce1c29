#pragma once
#include "noncopyable.h"
#include "win32_base.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

// The parts of wintrust.dll and crypt32.dll that check an Authenticode
// signature, loaded from the system folder only when a check is needed: an
// unsigned program, which checks nothing, never loads them, and a planted
// copy beside the program is never loaded at all.
//
// A table is plain data, made by the thread that uses it: no table is shared
// between threads, and none hides behind a function-local static.
struct AuthenticodeApi {
    decltype(&::WinVerifyTrust) WinVerifyTrust = nullptr;
    decltype(&::WTHelperProvDataFromStateData) WTHelperProvDataFromStateData = nullptr;
    decltype(&::WTHelperGetProvSignerFromChain) WTHelperGetProvSignerFromChain = nullptr;
    decltype(&::WTHelperGetProvCertFromChain) WTHelperGetProvCertFromChain = nullptr;
    decltype(&::CertVerifyCertificateChainPolicy) CertVerifyCertificateChainPolicy = nullptr;
    decltype(&::CertCompareCertificateName) CertCompareCertificateName = nullptr;
    decltype(&::CertNameToStrW) CertNameToStrW = nullptr;

    // Every entry is set: both DLLs were found in the system folder.
    bool Complete() const;
};

// Loads both DLLs (they stay loaded: a check may run again, and unloading
// under the system's own worker threads is not safe) and resolves the table.
// An entry that cannot be found stays null; Complete() tells.
AuthenticodeApi LoadAuthenticodeApi();
