// Makes a root certificate trusted, or no longer trusted, for every program
// of the machine (the local machine's "Root" store), as an administrator's
// deployment would:
//   trust_root.exe add <root certificate, DER>
//   trust_root.exe remove <root certificate, DER>
// Exit code 0 on success. Programs that built a chain before a change keep
// their answer; start new ones.
#include "stand_in_support.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include <wincrypt.h>

namespace {

// Where the machine's root store keeps a certificate in the registry: a key
// named after its SHA-1 thumbprint.
std::wstring RegistryKeyOf(PCCERT_CONTEXT cert)
{
    BYTE hash[20];
    DWORD size = sizeof hash;
    if (!::CertGetCertificateContextProperty(cert, CERT_SHA1_HASH_PROP_ID, hash, &size) || size != sizeof hash)
        return std::wstring();
    std::wstring key = L"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
    for (BYTE b : hash) {
        key += L"0123456789ABCDEF"[b >> 4];
        key += L"0123456789ABCDEF"[b & 15];
    }
    return key;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    const bool add = argc == 3 && std::wcscmp(argv[1], L"add") == 0;
    const bool remove = argc == 3 && std::wcscmp(argv[1], L"remove") == 0;
    if (!add && !remove) {
        std::fprintf(stderr, "usage: trust_root add|remove <root.der>\n");
        return 2;
    }
    std::vector<BYTE> der;
    if (!stand_in::ReadWholeFile(argv[2], der)) {
        std::fprintf(stderr, "cannot read %ls\n", argv[2]);
        return 3;
    }
    HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    if (!store) {
        std::fprintf(stderr, "cannot open the machine's roots: error %lu\n", ::GetLastError());
        return 4;
    }
    PCCERT_CONTEXT cert = nullptr;
    BOOL ok = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                                 CERT_STORE_ADD_REPLACE_EXISTING, &cert);
    if (ok && remove) {
        const std::wstring key = RegistryKeyOf(cert);
        ok = ::CertDeleteCertificateFromStore(cert);  // frees the context too
        cert = nullptr;
        // Wine answers TRUE but keeps the machine store's registry entry,
        // and with it the trust: the entry goes by hand.
        if (ok && !key.empty())
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
    }
    const DWORD error = ::GetLastError();
    if (cert)
        ::CertFreeCertificateContext(cert);
    ::CertCloseStore(store, 0);
    if (!ok) {
        std::fprintf(stderr, "cannot %s the root: error %lu\n", add ? "add" : "remove", error);
        return 5;
    }
    return 0;
}
