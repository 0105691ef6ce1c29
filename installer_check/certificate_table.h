#pragma once
#include "afxstr.h"

// Where a Windows program file keeps its Authenticode signature (the
// certificate table that its headers point to), and whether that table has
// the one shape that signing tools write: one PKCS#7 signature, nothing
// beside it, at the very end of the file. Everything else is refused before
// Windows is asked: a table past the end of the file, one too large to be a
// signature, data after it that no signature covers, a second signature
// that a check of the first would never look at. Pure: works on bytes
// already read, so that a test can feed it any shape.

struct CertificateTablePlace {
    enum class Kind {
        NotAProgram,  // no PE headers in these bytes
        Unsigned,     // a program without a certificate table
        Present,      // offset and size as the headers give them, unchecked
    };
    Kind kind = Kind::NotAProgram;
    DWORD offset = 0;
    DWORD size = 0;
};

// A table larger than this holds more than any signature does.
constexpr DWORD kMaxCertificateTableBytes = 1024 * 1024;

// The table's place from the file's first bytes (its headers: 4 KB is
// always enough). Never reads outside [headers, headers + length).
CertificateTablePlace LocateCertificateTable(const BYTE* headers, size_t length);

// What is wrong with the place of a table in a file of fileSize bytes;
// empty when it lies whole at the end of the file and is not too large.
CString CertificateTablePlaceProblem(const CertificateTablePlace& place, unsigned long long fileSize);

// What is wrong with the table's bytes; empty when they hold exactly one
// PKCS#7 signature and at most the zeros that align it to 8 bytes.
CString CertificateTableContentProblem(const BYTE* table, size_t size);
