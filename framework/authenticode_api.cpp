/*
 * Fills an AuthenticodeApi table by loading wintrust.dll and crypt32.dll through LoadSystemLibrary
 * and looking up each entry by its export name. Complete then reports whether all seven slots were
 * found.
 */
#include "authenticode_api.h"

#include "system_library.h"

namespace {
template <class Fn>
void Resolve(HMODULE module, const char* name, Fn& slot)
{
    // A library that failed to load leaves its entries null, without calling GetProcAddress.
    FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
    // The detour through void* converts FARPROC to the slot's own function-pointer type.
    slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
}
}  // namespace

bool AuthenticodeApi::Complete() const
{
    return WinVerifyTrust && WTHelperProvDataFromStateData && WTHelperGetProvSignerFromChain &&
           WTHelperGetProvCertFromChain && CertVerifyCertificateChainPolicy && CertCompareCertificateName &&
           CertNameToStrW;
}

AuthenticodeApi LoadAuthenticodeApi()
{
    AuthenticodeApi api;
    HMODULE wintrust = LoadSystemLibrary(L"wintrust.dll");
    HMODULE crypt32 = LoadSystemLibrary(L"crypt32.dll");
    Resolve(wintrust, "WinVerifyTrust", api.WinVerifyTrust);
    Resolve(wintrust, "WTHelperProvDataFromStateData", api.WTHelperProvDataFromStateData);
    Resolve(wintrust, "WTHelperGetProvSignerFromChain", api.WTHelperGetProvSignerFromChain);
    Resolve(wintrust, "WTHelperGetProvCertFromChain", api.WTHelperGetProvCertFromChain);
    Resolve(crypt32, "CertVerifyCertificateChainPolicy", api.CertVerifyCertificateChainPolicy);
    Resolve(crypt32, "CertCompareCertificateName", api.CertCompareCertificateName);
    Resolve(crypt32, "CertNameToStrW", api.CertNameToStrW);
    return api;
}
