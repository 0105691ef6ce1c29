/*
 * Tests the busy-file retry rule, the open loop built on it, and which installer refusals
 * WorthANetworkPass allows another pass for. NextBusyStep is checked on an error code and elapsed
 * time alone. OpenWhileBusy runs against a fake clock and a fake file. The clock moves only
 * through sleeps and slow opens, and the file's answer depends on that clock, so each wait and
 * each open count comes out exact without real time passing.
 */
#include "busy_file.h"
#include "installer_check.h"

#include <gtest/gtest.h>

#include <vector>
#include <wincrypt.h>
#include <wintrust.h>

namespace {

// The expected sleep is the lesser of 250 ms and the time left to 10000 ms: 100 after 9900, 1
// after 9999, and no further try at 10000 or later. Only sharing and lock violations retry.
TEST(NextBusyStep, RetriesOnlyABusyFileEveryQuarterSecondUpToTenSeconds)
{
    const struct {
        DWORD error;
        unsigned long long waitedMs;
        bool again;
        unsigned long sleepMs;
    } cases[] = {
        {ERROR_SHARING_VIOLATION, 0, true, 250},
        {ERROR_SHARING_VIOLATION, 1500, true, 250},
        {ERROR_LOCK_VIOLATION, 0, true, 250},
        {ERROR_LOCK_VIOLATION, 9999, true, 1},
        // The last try falls on the limit, not a step beyond it.
        {ERROR_SHARING_VIOLATION, 9900, true, 100},
        {ERROR_SHARING_VIOLATION, 10000, false, 0},
        {ERROR_SHARING_VIOLATION, 25000, false, 0},
        // Another program letting go is worth a wait; nothing else is.
        {ERROR_ACCESS_DENIED, 0, false, 0},
        {ERROR_FILE_NOT_FOUND, 0, false, 0},
        {ERROR_PATH_NOT_FOUND, 0, false, 0},
        {ERROR_SUCCESS, 0, false, 0},
    };
    for (const auto& c : cases) {
        const BusyStep step = NextBusyStep(c.error, c.waitedMs);
        EXPECT_EQ(step.again, c.again) << c.error << " after " << c.waitedMs;
        EXPECT_EQ(step.sleepMs, c.sleepMs) << c.error << " after " << c.waitedMs;
    }
}

// A clock that only moves when slept on, or when an open takes its time.
struct FakeClock {
    // A large nonzero start checks that waits are measured from the first reading, not from zero.
    unsigned long long now = 1000000;
    std::vector<unsigned long> sleeps;
    unsigned long long NowMs() const { return now; }
    void Sleep(unsigned long ms)
    {
        sleeps.push_back(ms);
        now += ms;
    }
};

// A file that answers busyError until busyUntilMs on the clock, then
// finalError; each open costs openMs.
struct FakeFile {
    FakeClock& clock;
    DWORD busyError;
    unsigned long long busyUntilMs;
    DWORD finalError;
    unsigned long openMs = 0;
    int opens = 0;
    DWORD operator()()
    {
        ++opens;
        // Busy is judged before the open's cost is added, so an open that starts just before
        // busyUntilMs still reports busy.
        const bool busy = clock.now < busyUntilMs;
        clock.now += openMs;
        return busy ? busyError : finalError;
    }
};

TEST(OpenWhileBusy, WaitsOutAnotherProgramAndGivesUpAfterTenSeconds)
{
    const struct {
        const char* label;
        DWORD busyError;
        unsigned long busyForMs;  // from the first open; 0: free at once
        DWORD finalError;
        unsigned long openMs;
        DWORD error;
        unsigned long waitedMs;
        int opens;
    } cases[] = {
        {"free at once", 0, 0, ERROR_SUCCESS, 0, ERROR_SUCCESS, 0, 1},
        {"busy 1.5 s, then free", ERROR_SHARING_VIOLATION, 1500, ERROR_SUCCESS, 0, ERROR_SUCCESS, 1500, 7},
        {"locked 0.6 s, then free", ERROR_LOCK_VIOLATION, 600, ERROR_SUCCESS, 0, ERROR_SUCCESS, 750, 4},
        {"busy past 10 s", ERROR_SHARING_VIOLATION, 60000, ERROR_SUCCESS, 0, ERROR_SHARING_VIOLATION, 10000, 41},
        // Slow opens count against the ten seconds too.
        {"busy past 10 s, slow opens", ERROR_SHARING_VIOLATION, 60000, ERROR_SUCCESS, 50, ERROR_SHARING_VIOLATION,
         10050, 35},
        {"busy, then gone", ERROR_SHARING_VIOLATION, 500, ERROR_FILE_NOT_FOUND, 0, ERROR_FILE_NOT_FOUND, 500, 3},
        {"access denied: never retried", 0, 0, ERROR_ACCESS_DENIED, 0, ERROR_ACCESS_DENIED, 0, 1},
        {"not found: never retried", 0, 0, ERROR_FILE_NOT_FOUND, 0, ERROR_FILE_NOT_FOUND, 0, 1},
    };
    // Worked case "busy past 10 s, slow opens": each cycle is a 50 ms open plus a 250 ms sleep.
    // Open 34 ends at 9950, so the sleep is cut to 50. Open 35 starts at 10000 and ends at 10050,
    // which stops the loop with 35 opens and 10050 ms waited. Case "locked 0.6 s": opens at 0, 250
    // and 500 are busy and the one at 750 succeeds, giving 4 opens.
    for (const auto& c : cases) {
        FakeClock clock;
        FakeFile file{clock, c.busyError, clock.now + c.busyForMs, c.finalError, c.openMs};
        // 12345 shows that waited is written on every path, including success on the first open.
        unsigned long waited = 12345;
        EXPECT_EQ(OpenWhileBusy(file, clock, waited), c.error) << c.label;
        EXPECT_EQ(waited, c.waitedMs) << c.label;
        EXPECT_EQ(file.opens, c.opens) << c.label;
        // Every recorded sleep must stay within kBusyRetryMs, including the shortened last step.
        for (unsigned long ms : clock.sleeps)
            EXPECT_LE(ms, kBusyRetryMs) << c.label;
    }
}

// Only CERT_E_UNTRUSTEDROOT or CERT_E_CHAINING, under an UntrustedRoot or SignatureInvalid
// refusal, expects true. Every other pairing listed here expects false.
TEST(WorthANetworkPass, OnlyAChainTheStoresCouldNotComplete)
{
    const struct {
        InstallerRefusal refusal;
        HRESULT error;
        bool again;
    } cases[] = {
        // The chain policy or the chain's status found it.
        {InstallerRefusal::UntrustedRoot, CERT_E_UNTRUSTEDROOT, true},
        {InstallerRefusal::UntrustedRoot, CERT_E_CHAINING, true},
        // Windows' own trust provider refuses such a chain itself.
        {InstallerRefusal::SignatureInvalid, CERT_E_UNTRUSTEDROOT, true},
        {InstallerRefusal::SignatureInvalid, CERT_E_CHAINING, true},
        // Nothing fetched can mend these.
        {InstallerRefusal::SignatureInvalid, TRUST_E_BAD_DIGEST, false},
        {InstallerRefusal::SignatureInvalid, CRYPT_E_REVOKED, false},
        {InstallerRefusal::SignatureInvalid, CERT_E_EXPIRED, false},
        {InstallerRefusal::SignatureInvalid, CERT_E_UNTRUSTEDTESTROOT, false},
        {InstallerRefusal::SignatureInvalid, TRUST_E_NO_SIGNER_CERT, false},
        {InstallerRefusal::Unsigned, 0, false},
        {InstallerRefusal::MalformedTable, 0, false},
        {InstallerRefusal::AnotherPublisher, 0, false},
        {InstallerRefusal::CannotOpen, ERROR_SHARING_VIOLATION, false},
        {InstallerRefusal::CheckFailed, ERROR_MOD_NOT_FOUND, false},
        {InstallerRefusal::None, 0, false},
    };
    for (const auto& c : cases) {
        // The HRESULTs are cast to DWORD to match the parameter. The hex stream prints a failing
        // case's code the way it is usually written.
        EXPECT_EQ(WorthANetworkPass(c.refusal, static_cast<DWORD>(c.error)), c.again)
            << static_cast<int>(c.refusal) << " " << std::hex << c.error;
    }
}

}  // namespace
