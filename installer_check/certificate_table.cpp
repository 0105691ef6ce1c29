#include "certificate_table.h"

namespace {

constexpr size_t kSecurityDirectory = 4;  // IMAGE_DIRECTORY_ENTRY_SECURITY
constexpr WORD kRevision2 = 0x0200;       // WIN_CERT_REVISION_2_0
constexpr WORD kPkcsSignedData = 0x0002;  // WIN_CERT_TYPE_PKCS_SIGNED_DATA
constexpr size_t kEntryHeaderBytes = 8;   // dwLength, wRevision, wCertificateType

// Little-endian reads that never leave the buffer: out of range reads fail.
class ByteReader {
public:
    ByteReader(const BYTE* bytes, size_t length) : m_bytes(bytes), m_length(length) {}
    bool Word(size_t at, WORD& value) const
    {
        if (!Fits(at, 2))
            return false;
        value = static_cast<WORD>(m_bytes[at] | m_bytes[at + 1] << 8);
        return true;
    }
    bool Dword(size_t at, DWORD& value) const
    {
        WORD low = 0;
        WORD high = 0;
        if (!Word(at, low) || !Word(at + 2, high))
            return false;
        value = static_cast<DWORD>(low) | static_cast<DWORD>(high) << 16;
        return true;
    }
    bool Fits(size_t at, size_t count) const { return at <= m_length && count <= m_length - at; }

private:
    const BYTE* m_bytes;
    size_t m_length;
};

// The length of the DER element that starts the bytes (its header
// included), or 0 when they do not start with a complete SEQUENCE header or
// the element does not fit in them.
size_t DerSequenceLength(const BYTE* bytes, size_t length)
{
    if (length < 2 || bytes[0] != 0x30)
        return 0;
    if (bytes[1] < 0x80)
        return 2 + size_t{bytes[1]} <= length ? 2 + size_t{bytes[1]} : 0;
    const size_t lengthBytes = bytes[1] & 0x7F;
    // Four length bytes already describe more than any table may hold.
    if (lengthBytes == 0 || lengthBytes > 4 || length < 2 + lengthBytes)
        return 0;
    // In 64 bits: four length bytes and the header together pass 2^32,
    // which a 32-bit size_t would wrap to a few bytes.
    unsigned long long whole = 0;
    for (size_t i = 0; i < lengthBytes; ++i)
        whole = whole << 8 | bytes[2 + i];
    whole += 2 + lengthBytes;
    return whole <= length ? static_cast<size_t>(whole) : 0;
}

CString SizeText(unsigned long long bytes)
{
    return DecimalString(bytes) + L" bytes";
}

}  // namespace

CertificateTablePlace LocateCertificateTable(const BYTE* headers, size_t length)
{
    CertificateTablePlace place;
    const ByteReader read(headers, length);
    WORD mz = 0;
    DWORD peOffset = 0;
    DWORD signature = 0;
    if (!read.Word(0, mz) || mz != 0x5A4D || !read.Dword(0x3C, peOffset) || !read.Dword(peOffset, signature) ||
        signature != 0x00004550)
        return place;
    const size_t fileHeader = size_t{peOffset} + 4;
    const size_t optionalHeader = fileHeader + 20;
    WORD optionalSize = 0;
    WORD magic = 0;
    if (!read.Word(fileHeader + 16, optionalSize) || !read.Word(optionalHeader, magic))
        return place;
    size_t countAt = 0;
    size_t directoriesAt = 0;
    if (magic == 0x10B) {  // PE32
        countAt = optionalHeader + 92;
        directoriesAt = optionalHeader + 96;
    } else if (magic == 0x20B) {  // PE32+
        countAt = optionalHeader + 108;
        directoriesAt = optionalHeader + 112;
    } else {
        return place;
    }
    DWORD directoryCount = 0;
    if (!read.Dword(countAt, directoryCount))
        return place;
    place.kind = CertificateTablePlace::Kind::Unsigned;
    const size_t entryAt = directoriesAt + 8 * kSecurityDirectory;
    // The entry counts only where the headers say they have it.
    if (directoryCount <= kSecurityDirectory || entryAt + 8 > optionalHeader + optionalSize)
        return place;
    if (!read.Dword(entryAt, place.offset) || !read.Dword(entryAt + 4, place.size)) {
        place.kind = CertificateTablePlace::Kind::NotAProgram;
        return place;
    }
    if (place.size != 0)
        place.kind = CertificateTablePlace::Kind::Present;
    return place;
}

CString CertificateTablePlaceProblem(const CertificateTablePlace& place, unsigned long long fileSize)
{
    if (place.kind == CertificateTablePlace::Kind::NotAProgram)
        return L"not a Windows program";
    if (place.kind == CertificateTablePlace::Kind::Unsigned)
        return CString();
    const unsigned long long end = static_cast<unsigned long long>(place.offset) + place.size;
    if (end > fileSize)
        return L"certificate table past the end of the file";
    if (place.size > kMaxCertificateTableBytes)
        return CString(L"certificate table of ") + SizeText(place.size) + L", larger than any signature";
    if (end < fileSize)
        return CString(L"data after the certificate table: ") + SizeText(fileSize - end);
    return CString();
}

CString CertificateTableContentProblem(const BYTE* table, size_t size)
{
    const ByteReader read(table, size);
    size_t at = 0;
    int signatures = 0;
    while (at < size) {
        DWORD entryLength = 0;
        WORD revision = 0;
        WORD type = 0;
        if (!read.Dword(at, entryLength) || !read.Word(at + 4, revision) || !read.Word(at + 6, type)) {
            // Up to 7 zeros may align the table's end.
            for (size_t i = at; i < size; ++i) {
                if (table[i] != 0)
                    return L"certificate table malformed: bytes after its last entry";
            }
            break;
        }
        if (entryLength < kEntryHeaderBytes || !read.Fits(at, entryLength))
            return L"certificate table malformed: an entry's length does not fit";
        if (revision != kRevision2 || type != kPkcsSignedData)
            return L"certificate table malformed: an entry of an unknown kind";
        ++signatures;
        // The signature itself, then at most the zeros that align the entry:
        // anything else would ride along unchecked.
        const BYTE* der = table + at + kEntryHeaderBytes;
        const size_t room = entryLength - kEntryHeaderBytes;
        const size_t derLength = DerSequenceLength(der, room);
        if (derLength == 0)
            return L"certificate table malformed: the signature is cut short";
        if (room - derLength >= 8)
            return L"certificate table malformed: data beside the signature";
        for (size_t i = derLength; i < room; ++i) {
            if (der[i] != 0)
                return L"certificate table malformed: data beside the signature";
        }
        at += (size_t{entryLength} + 7) & ~size_t{7};
    }
    if (signatures == 0)
        return L"certificate table malformed: no signature in it";
    if (signatures > 1)
        return DecimalString(static_cast<unsigned>(signatures)) + L" signatures in the certificate table";
    return CString();
}
