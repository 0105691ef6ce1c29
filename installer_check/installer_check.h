#pragma once
#include "afxstr.h"

// What the check of the installer's signature has found, as the switch sees
// it. The check runs on a thread of its own; the switch only ever reads a
// copy of its answer, handed to each tick as a fact.
//
// The rule: a ClassicSwitch.exe that is itself signed starts an installer only
// when Windows accepts the installer's signature, its chain ends at a
// trusted root, and its signer has the very subject (the whole distinguished
// name) of this program's own signer. An unsigned ClassicSwitch.exe, which
// every development and test build is, checks nothing.
enum class InstallerCheckStatus {
    NotNeeded,  // this program is unsigned: nothing is checked
    Pending,    // the check runs
    Trusted,    // the installer may start; the check holds the file until it has
    Refused,    // the installer must not start
    NotFound,   // there was no file to check when the check looked
};

// Why an installer is refused.
enum class InstallerRefusal {
    None,
    Unsigned,           // no signature at all
    SignatureInvalid,   // Windows rejects the signature: error says why
    MalformedTable,     // the file's certificate table is malformed: problem says how
    UntrustedRoot,      // the chain ends at a root that is not trusted
    AnotherPublisher,   // signed, trusted, but not by this program's publisher
    CannotOpen,         // the file cannot be opened so that nobody can change it: error
    TimedOut,           // the check did not answer in time
    ChangedAfterCheck,  // the path no longer names the file that was checked
    CheckFailed,        // the check could not be run at all: error
};

struct InstallerCheckResult {
    InstallerCheckStatus status = InstallerCheckStatus::NotNeeded;
    InstallerRefusal refusal = InstallerRefusal::None;
    // The refusal concerns this program's own signature, not the installer's:
    // a signature this program carries but cannot verify refuses every installer.
    bool ownSignature = false;
    // The system's code: a Win32 error or an HRESULT; 0 when there is none.
    DWORD error = 0;
    // The installer's signer, as a distinguished name (Trusted,
    // AnotherPublisher, UntrustedRoot); empty otherwise.
    CString publisher;
    // What is wrong with a malformed certificate table.
    CString problem;
    // How long the check waited for another program to let the installer
    // go (sharing violation) before it could open it, or gave up; 0 when the
    // file was free at once. A wait for this program's own file, which the
    // check opens the same way, counts as well.
    unsigned long busyMs = 0;
    // The verdict came from the second pass, which may fetch what the
    // machine's certificate stores lack (a root Windows ships but has not
    // installed yet): the first pass, from the stores alone, ended at an
    // untrusted root or an incomplete chain.
    bool networkPass = false;
};

// The check's answer as one tick sees it.
struct InstallerCheckFact {
    InstallerCheckResult result;
    // How long the check has run by this tick (while Pending).
    long long pendingMs = 0;
};

// A check still running this long refuses the installer.
constexpr long long kInstallerCheckTimeoutMs = 60000;

// Whether a first pass, from the machine's certificate stores alone, that
// refused this way deserves one more that may fetch: only a chain that the
// stores could not complete to a trusted root (a root Windows ships but has
// not installed yet looks exactly so). A bad signature, a known revocation,
// another publisher or a file that cannot be read stay refused.
bool WorthANetworkPass(InstallerRefusal refusal, DWORD error);

// The reason as the trace states it after `installer refused: "<path>" `.
// errorText is the system's own text for result.error (unused without one).
CString InstallerRefusalText(const InstallerCheckResult& result, const CString& errorText);
