// Where a program's signature lies and whether its table has the one shape
// that signing tools write, on headers and tables built byte by byte.
#include "certificate_table.h"
#include "chain_status.h"
#include "installer_check.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Stores little-endian, low byte first, which is the byte order of PE header and WIN_CERTIFICATE
// fields.
void PutWord(Bytes& bytes, size_t at, WORD value)
{
    bytes[at] = static_cast<BYTE>(value);
    bytes[at + 1] = static_cast<BYTE>(value >> 8);
}

void PutDword(Bytes& bytes, size_t at, DWORD value)
{
    // The low word goes at the lower address, so 0x12345678 is stored as 78 56 34 12.
    PutWord(bytes, at, static_cast<WORD>(value));
    PutWord(bytes, at + 2, static_cast<WORD>(value >> 16));
}

// Headers of a program as a linker writes them: "MZ", the PE signature at
// 0x80, the file header, an optional header of the given kind with 16 data
// directories, the certificate table's entry set as given.
struct Headers {
    // PE32+ moves the directory count and the directories 16 bytes further into the optional
    // header.
    bool pe32Plus = false;
    // The security directory entry's file offset. With tableSize also 0, there is no table.
    DWORD tableOffset = 0;
    DWORD tableSize = 0;
    // Written as NumberOfRvaAndSizes. Fewer than five directories leaves no security entry.
    DWORD directories = 16;

    // The PE signature's offset, also written at 0x3C as the MZ header's pointer to it.
    static constexpr size_t kPe = 0x80;
    // After the 4-byte "PE\0\0" signature and the 20-byte file header: 0x80 + 24 = 0x98.
    size_t Optional() const { return kPe + 4 + 20; }
    // The directories begin 96 bytes into a PE32 optional header or 112 into PE32+. The security
    // entry is the fifth, at 8 bytes each, so it lands at 0x98 + 96 + 32 = 0x118 for PE32.
    size_t SecurityEntry() const { return Optional() + (pe32Plus ? 112 : 96) + 8 * 4; }

    Bytes Build() const
    {
        // 1024 zero bytes hold either kind of header. Every field not set below stays zero.
        Bytes bytes(1024, 0);
        bytes[0] = 'M';
        bytes[1] = 'Z';
        PutDword(bytes, 0x3C, kPe);
        bytes[kPe] = 'P';
        bytes[kPe + 1] = 'E';
        // 224 and 240 are exactly enough for 16 directories: 96 + 16 * 8 and 112 + 16 * 8.
        PutWord(bytes, kPe + 4 + 16, static_cast<WORD>(pe32Plus ? 240 : 224));  // SizeOfOptionalHeader
        PutWord(bytes, Optional(), pe32Plus ? 0x20B : 0x10B);
        // The directory count sits in the 4 bytes just before the directories.
        PutDword(bytes, Optional() + (pe32Plus ? 108 : 92), directories);
        PutDword(bytes, SecurityEntry(), tableOffset);
        PutDword(bytes, SecurityEntry() + 4, tableSize);
        return bytes;
    }
};

// A DER SEQUENCE of the given content length, content made of 0x55 bytes:
// a stand-in for a PKCS#7 signature, which only its outer length matters for here.
Bytes DerSequence(size_t contentLength)
{
    Bytes der{0x30};
    // Short form below 128. Otherwise 0x82 and two length bytes, which covers the lengths these
    // tests use: 2660 gives 30 82 0A 64 and a 2664-byte sequence.
    if (contentLength < 0x80) {
        der.push_back(static_cast<BYTE>(contentLength));
    } else {
        der.push_back(0x82);
        der.push_back(static_cast<BYTE>(contentLength >> 8));
        der.push_back(static_cast<BYTE>(contentLength));
    }
    der.insert(der.end(), contentLength, 0x55);
    return der;
}

// One WIN_CERTIFICATE: length, revision 2.0, PKCS#7 signed data, the
// signature, then zeros to the 8-byte boundary (the length counts them, as
// signing tools write it).
Bytes Entry(const Bytes& signature, WORD revision = 0x0200, WORD type = 0x0002, size_t extra = 0)
{
    // The 8 header bytes stay zero until the padded size is known.
    Bytes entry(8, 0);
    entry.insert(entry.end(), signature.begin(), signature.end());
    entry.insert(entry.end(), extra, 0);
    // Pads to a multiple of 8. Entry(DerSequence(2660)) is 8 + 2664 = 2672 bytes, already aligned.
    while (entry.size() % 8)
        entry.push_back(0);
    // The written length counts the padding, so it always equals the entry's full size here.
    PutDword(entry, 0, static_cast<DWORD>(entry.size()));
    PutWord(entry, 4, revision);
    PutWord(entry, 6, type);
    return entry;
}

Bytes Joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CertificateTablePlace, IsReadFromBothKindsOfHeaders)
{
    for (bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        // Aggregate order is pe32Plus, tableOffset, tableSize. The directory count keeps its 16.
        Headers headers{plus, 311944, 2680};
        const Bytes bytes = headers.Build();
        const CertificateTablePlace place = LocateCertificateTable(bytes.data(), bytes.size());
        EXPECT_EQ(place.kind, CertificateTablePlace::Kind::Present);
        EXPECT_EQ(place.offset, 311944u);
        EXPECT_EQ(place.size, 2680u);
        // A file that ends exactly where the table ends has no place problem.
        EXPECT_TRUE(CertificateTablePlaceProblem(place, 311944 + 2680).IsEmpty());
    }
}

TEST(CertificateTablePlace, KnowsAnUnsignedProgramFromSomethingThatIsNoProgram)
{
    struct Case {
        const char* label;
        Bytes bytes;
        CertificateTablePlace::Kind kind;
    };
    Bytes noMz = Headers{}.Build();
    noMz[0] = 'X';
    Bytes peOutside = Headers{}.Build();
    PutDword(peOutside, 0x3C, 0xFFFFFFF0);  // would wrap a careless sum
    Bytes oddMagic = Headers{}.Build();
    // A magic that is neither PE32's 0x10B nor PE32+'s 0x20B.
    PutWord(oddMagic, Headers{}.Optional(), 0x107);
    Bytes cutInHeaders = Headers{false, 4096, 100}.Build();
    // Cut 50 bytes into the optional header, short of both the directory count and the security
    // entry.
    cutInHeaders.resize(Headers{}.Optional() + 50);
    Bytes shortOptional = Headers{false, 4096, 100}.Build();
    PutWord(shortOptional, Headers::kPe + 4 + 16, 96);  // the directories are not part of it
    // Unsigned means readable headers with no usable security entry. NotAProgram means the headers
    // themselves could not be read.
    const Case cases[] = {
        {"no table", Headers{}.Build(), CertificateTablePlace::Kind::Unsigned},
        {"an offset but no size", Headers{false, 4096, 0}.Build(), CertificateTablePlace::Kind::Unsigned},
        {"too few directories", Headers{false, 4096, 100, 4}.Build(), CertificateTablePlace::Kind::Unsigned},
        {"optional header too short for the entry", shortOptional, CertificateTablePlace::Kind::Unsigned},
        {"no MZ", noMz, CertificateTablePlace::Kind::NotAProgram},
        {"PE header outside the bytes", peOutside, CertificateTablePlace::Kind::NotAProgram},
        {"unknown optional header", oddMagic, CertificateTablePlace::Kind::NotAProgram},
        {"bytes end in the headers", cutInHeaders, CertificateTablePlace::Kind::NotAProgram},
        {"empty", Bytes{}, CertificateTablePlace::Kind::NotAProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LocateCertificateTable(c.bytes.data(), c.bytes.size()).kind, c.kind);
    }
}

TEST(CertificateTablePlace, RefusesEveryPlaceButTheEndOfTheFile)
{
    using Kind = CertificateTablePlace::Kind;
    struct Case {
        const char* label;
        CertificateTablePlace place;
        unsigned long long fileSize;
        const wchar_t* problem;  // empty: none
    };
    // Case "data after it": 1000 + 2680 ends at 3680, so a 3690-byte file leaves 10 bytes. Case
    // "wraps": 0x80000000 + 0x80000010 is 0x10 in 32 bits, so the end must be summed wider to
    // exceed the 0x100000000-byte file.
    const Case cases[] = {
        {"at the end", {Kind::Present, 1000, 2680}, 3680, L""},
        {"unsigned", {Kind::Unsigned, 0, 0}, 3680, L""},
        {"not a program", {Kind::NotAProgram, 0, 0}, 3680, L"not a Windows program"},
        {"cut short", {Kind::Present, 1000, 2680}, 3000, L"certificate table past the end of the file"},
        {"starting past the end", {Kind::Present, 9000, 8}, 3680, L"certificate table past the end of the file"},
        {"a size that wraps 32 bits",
         {Kind::Present, 0x80000000, 0x80000010},
         0x100000000ULL,
         L"certificate table past the end of the file"},
        {"huge but present",
         {Kind::Present, 1000, 2 * 1024 * 1024},
         1000 + 2 * 1024 * 1024,
         L"certificate table of 2097152 bytes, larger than any signature"},
        {"at the size limit", {Kind::Present, 1000, kMaxCertificateTableBytes}, 1000 + kMaxCertificateTableBytes, L""},
        {"data after it", {Kind::Present, 1000, 2680}, 3690, L"data after the certificate table: 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Problem strings must match word for word, since they go into trace lines.
        EXPECT_EQ(CertificateTablePlaceProblem(c.place, c.fileSize).Str(), std::wstring(c.problem));
    }
}

TEST(CertificateTableContent, AcceptsOneSignatureAndNothingElse)
{
    // 2672 bytes: an 8-byte header and a 2664-byte sequence, with no padding needed.
    const Bytes one = Entry(DerSequence(2660));  // long-form length, as real signatures have
    struct Case {
        const char* label;
        Bytes table;
        const wchar_t* problem;  // empty: none
    };
    Bytes unpaddedEnd = Entry(DerSequence(13));  // 8 + 15 = 23 bytes, aligned to 24
    // The length becomes the true 23 and the padding byte is dropped, so the table ends unaligned
    // right after the signature.
    PutDword(unpaddedEnd, 0, 23);
    unpaddedEnd.resize(23);
    Bytes lengthTooLong = one;
    // Claims 8 bytes more than the table holds.
    PutDword(lengthTooLong, 0, static_cast<DWORD>(one.size() + 8));
    Bytes lengthTooShort = one;
    // 4 is shorter than the 8-byte entry header itself.
    PutDword(lengthTooShort, 0, 4);
    Bytes nonZeroPadding = Entry(DerSequence(13));
    // DerSequence(13) is 15 bytes, so the entry is 23 bytes plus one padding byte. Setting that
    // byte to 1 puts a nonzero byte beside the signature.
    nonZeroPadding.back() = 1;
    Bytes derCutShort = Entry(DerSequence(200));
    // 200 is encoded 30 82 00 C8. Byte 10 is the high length byte, so the sequence now claims
    // 0xFFC8 = 65480 content bytes, far past the entry.
    derCutShort[8 + 2] = 0xFF;  // claims 0xFF.. content bytes
    // Three bytes after a whole entry, one of them nonzero, cannot pass as aligning zeros.
    Bytes strayAfter = Joined(one, Bytes{0, 0, 1});
    // A four-byte length so large that adding its header's six bytes passes
    // 2^32: in 32-bit arithmetic it would claim a one-byte signature.
    const Bytes lengthPastFourGigabytes = Entry(Bytes{0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFB});
    // Up to 7 zeros after the last entry pass as alignment. The 4096 zeros of the smuggled case
    // lie inside the entry past the sequence's end, and are refused although they are zero. "Only
    // zeros" reads a length of 0, shorter than the header.
    const Case cases[] = {
        {"one signature", one, L""},
        {"one short signature, its end not aligned", unpaddedEnd, L""},
        {"one signature and aligning zeros after it", Joined(one, Bytes(7, 0)), L""},
        {"two signatures", Joined(one, Entry(DerSequence(300))), L"2 signatures in the certificate table"},
        {"three signatures", Joined(Joined(one, one), one), L"3 signatures in the certificate table"},
        {"padding smuggled beside the signature", Entry(DerSequence(2660), 0x0200, 0x0002, 4096),
         L"certificate table malformed: data beside the signature"},
        {"a stray byte in the alignment", nonZeroPadding, L"certificate table malformed: data beside the signature"},
        {"an entry longer than the table", lengthTooLong,
         L"certificate table malformed: an entry's length does not fit"},
        {"an entry shorter than its header", lengthTooShort,
         L"certificate table malformed: an entry's length does not fit"},
        {"an old revision", Entry(DerSequence(100), 0x0100),
         L"certificate table malformed: an entry of an unknown kind"},
        {"an X.509 entry", Entry(DerSequence(100), 0x0200, 0x0001),
         L"certificate table malformed: an entry of an unknown kind"},
        {"a signature cut short", derCutShort, L"certificate table malformed: the signature is cut short"},
        {"a signature longer than 4 GB", lengthPastFourGigabytes,
         L"certificate table malformed: the signature is cut short"},
        {"random bytes, not DER", Entry(Bytes(64, 0x17)), L"certificate table malformed: the signature is cut short"},
        {"bytes after the last entry", strayAfter, L"certificate table malformed: bytes after its last entry"},
        {"only zeros", Bytes(16, 0), L"certificate table malformed: an entry's length does not fit"},
        {"nothing", Bytes{}, L"certificate table malformed: no signature in it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CertificateTableContentProblem(c.table.data(), c.table.size()).Str(), std::wstring(c.problem));
    }
}

// What a refused installer's trace line says after its path.
TEST(InstallerRefusalText, NamesWhatFailedWithTheSystemsCodeAndText)
{
    struct Case {
        InstallerRefusal refusal;
        bool own;
        DWORD error;
        const wchar_t* publisher;
        const wchar_t* problem;
        const wchar_t* text;
    };
    // Each text starts with the refusal's words and adds details: a quoted publisher, codes
    // through ErrorCodeText with the given text, or the place problem. Own-signature refusals are
    // prefixed by the sentence about this program.
    const Case cases[] = {
        {InstallerRefusal::Unsigned, false, 0, L"", L"", L"unsigned"},
        {InstallerRefusal::SignatureInvalid, false, 0x80096010, L"", L"", L"signature invalid: error 0x80096010: T"},
        {InstallerRefusal::MalformedTable, false, 0, L"", L"data after the certificate table: 10 bytes",
         L"signature invalid: data after the certificate table: 10 bytes"},
        {InstallerRefusal::UntrustedRoot, false, 0x800B0109, L"CN=A, C=CN", L"",
         L"untrusted root: signed by \"CN=A, C=CN\""},
        {InstallerRefusal::AnotherPublisher, false, 0, L"CN=B, C=CN", L"", L"another publisher: \"CN=B, C=CN\""},
        {InstallerRefusal::CannotOpen, false, 32, L"", L"", L"cannot be opened: error 32: T"},
        {InstallerRefusal::TimedOut, false, 0, L"", L"", L"check timed out"},
        {InstallerRefusal::ChangedAfterCheck, false, 0, L"", L"", L"changed after the check"},
        {InstallerRefusal::CheckFailed, false, 8, L"", L"", L"check could not run: error 8: T"},
        {InstallerRefusal::CannotOpen, true, 5, L"", L"",
         L"this program's signature cannot be verified: cannot be opened: error 5: T"},
        {InstallerRefusal::Unsigned, true, 0, L"", L"", L"this program's signature cannot be verified: unsigned"},
        {InstallerRefusal::None, false, 0, L"", L"", L"not verified"},
    };
    for (const Case& c : cases) {
        InstallerCheckResult result;
        result.status = InstallerCheckStatus::Refused;
        result.refusal = c.refusal;
        result.ownSignature = c.own;
        result.error = c.error;
        result.publisher = c.publisher;
        result.problem = c.problem;
        // "T" is passed as the system's message text, so the expected strings stay short.
        EXPECT_EQ(InstallerRefusalText(result, L"T").Str(), std::wstring(c.text));
    }
}

TEST(ErrorCodeText, ShowsWin32ErrorsInDecimalAndResultCodesInHexadecimal)
{
    EXPECT_EQ(ErrorCodeText(0, L"ok").Str(), L"error 0: ok");
    EXPECT_EQ(ErrorCodeText(32, L"in use").Str(), L"error 32: in use");
    // Codes up to 0x7FFFFFFF print in decimal. From 0x80000000, where the top bit is set, they
    // print as eight upper-case hex digits.
    EXPECT_EQ(ErrorCodeText(0x7FFFFFFF, L"t").Str(), L"error 2147483647: t");
    EXPECT_EQ(ErrorCodeText(0x80000000, L"t").Str(), L"error 0x80000000: t");
    EXPECT_EQ(ErrorCodeText(0x800B0100, L"no signature").Str(), L"error 0x800B0100: no signature");
    EXPECT_EQ(ErrorCodeText(0xFFFFFFFF, L"t").Str(), L"error 0xFFFFFFFF: t");
}

}  // namespace

namespace {

// What a chain's status bits refuse an installer for.
TEST(ChainStatusError, RefusesEveryFaultButAnUnknownRevocationStatus)
{
    struct Case {
        DWORD status;
        DWORD error;
    };
    // Unknown or offline revocation and time nesting yield 0. When several faults are set, one is
    // chosen: revoked wins over untrusted root, and partial chain over unknown revocation.
    // Explicit distrust gives CERT_E_CHAINING.
    const Case cases[] = {
        {0, 0},
        {CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION, 0},
        {CERT_TRUST_IS_NOT_TIME_NESTED, 0},
        {CERT_TRUST_IS_UNTRUSTED_ROOT, static_cast<DWORD>(CERT_E_UNTRUSTEDROOT)},
        {CERT_TRUST_IS_PARTIAL_CHAIN, static_cast<DWORD>(CERT_E_CHAINING)},
        {CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_REVOCATION_STATUS_UNKNOWN, static_cast<DWORD>(CERT_E_CHAINING)},
        {CERT_TRUST_IS_NOT_TIME_VALID, static_cast<DWORD>(CERT_E_EXPIRED)},
        {CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_UNTRUSTED_ROOT, static_cast<DWORD>(CRYPT_E_REVOKED)},
        {CERT_TRUST_IS_NOT_SIGNATURE_VALID, static_cast<DWORD>(TRUST_E_CERT_SIGNATURE)},
        {CERT_TRUST_IS_NOT_VALID_FOR_USAGE, static_cast<DWORD>(CERT_E_WRONG_USAGE)},
        {CERT_TRUST_IS_EXPLICIT_DISTRUST, static_cast<DWORD>(CERT_E_CHAINING)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChainStatusError(c.status), c.error) << std::hex << c.status;
}

}  // namespace
