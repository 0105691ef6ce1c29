#pragma once
#include "noncopyable.h"
#include "scoped_handle.h"
#include "installer_check.h"

// The installer's signature check itself, on the platform. It blocks for as
// long as hashing the installer takes, so it runs on a thread of its own
// (installer_check_thread.h), never on the window's.

// A file opened so that others may still read it but cannot write, rename,
// replace or delete it while it is open: the file that was checked is the
// file that starts. Movable, not copyable.
class CHeldFile {
public:
    CHeldFile() = default;
    explicit CHeldFile(HANDLE handle) : m_file(handle) {}

    // Opens path for reading, sharing it for reading only. On failure the
    // object is empty and error is the system's code.
    static CHeldFile Open(const wchar_t* path, DWORD& error);

    bool IsOpen() const { return m_file.Valid(); }
    HANDLE Get() const { return m_file.Get(); }
    void Close() { m_file.Close(); }

private:
    ScopedHandle m_file;
};

// What one check found. While the result is Trusted the installer is held.
struct InstallerCheckOutcome {
    InstallerCheckResult result;
    CHeldFile installer;
};

// The whole check: opens and holds the installer, then verifies this
// program's own signature (programPath: its file) and the installer's, and
// compares their signers. Fails closed: anything it cannot establish refuses.
InstallerCheckOutcome CheckInstallerTrust(const wchar_t* programPath, const wchar_t* installerPath);

// The same, with the signature functions from load (called only once a file
// has the signed shape): tests answer as Windows does where Wine does not.
struct AuthenticodeApi;
using AuthenticodeLoader = AuthenticodeApi (*)();
InstallerCheckOutcome CheckInstallerTrust(const wchar_t* programPath, const wchar_t* installerPath,
                                          AuthenticodeLoader load);

// Whether path, opened now, is the held file itself (the same file on the
// same volume): a link or folder changed since the check would name another.
bool PathNamesHeldFile(const CHeldFile& held, const wchar_t* path);

// Whether this running program carries a certificate table, read from its
// own image in memory: no file is opened and no DLL loaded to tell. A
// program whose headers cannot be read counts as signed, so that it refuses
// rather than trusts.
bool ThisProgramCarriesSignature();

// This program's own file, the whole path however long.
CString ThisProgramPath();
