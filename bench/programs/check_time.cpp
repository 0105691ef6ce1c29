// The installer check's own time against a bare SHA-256 of the same file:
//   check_time.exe <pairs> <signed program> <installer>
// Each sample is a process of its own, started by this one:
//   check_time.exe --once check|sha256 <signed program> <installer> <result file>
// as the program runs the check once, on a fresh worker thread of a fresh
// process: the check's time includes loading the signature DLLs and the
// trust provider's first start, and the verification of the program's own
// signature, which the user waits for as well. The bare hash loads its DLL
// and opens SHA-256 in the same way, opens the installer with the check's
// own open (shared for reading only, read sequentially) and reads it whole
// with ReadFile. The pair runs the two back to back, in alternating order,
// with the file in the cache (read once before the first pair). Each pair
// also checks the same stand-in installer without its padding, signed by
// the same publisher: the part of the check that does not grow with the file.
#include "../support/bench_args.h"
#include "../support/bench_clock.h"
#include "../support/bench_paths.h"
#include "../support/sample_output.h"
#include "noncopyable.h"
#include "system_library.h"
#include "support/child_process.h"
#include "support/test_paths.h"
#include "support/text_files.h"
#include "installer_trust.h"

#include <bcrypt.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {
constexpr double kCheckRatioLimit = 1.5;
constexpr DWORD kReadBytes = 1 << 16;
constexpr DWORD kSampleTimeoutMs = 120000;
constexpr int kOnceFailed = 3;

// SHA-256 from bcrypt.dll, loaded from the system folder as the check loads
// its own DLLs.
class Sha256 : private CNoCopy {
public:
    Sha256()
    {
        HMODULE bcrypt = LoadSystemLibrary(L"bcrypt.dll");
        if (!bcrypt)
            return;
        Resolve(bcrypt, "BCryptOpenAlgorithmProvider", m_open);
        Resolve(bcrypt, "BCryptCloseAlgorithmProvider", m_close);
        Resolve(bcrypt, "BCryptGetProperty", m_property);
        Resolve(bcrypt, "BCryptCreateHash", m_create);
        Resolve(bcrypt, "BCryptHashData", m_hash);
        Resolve(bcrypt, "BCryptFinishHash", m_finish);
        Resolve(bcrypt, "BCryptDestroyHash", m_destroy);
        if (!m_open || !m_close || !m_property || !m_create || !m_hash || !m_finish || !m_destroy)
            return;
        if (m_open(&m_algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
            m_algorithm = nullptr;
            return;
        }
        // The hash's state lives in memory of the caller's: Windows 7 wants it so.
        DWORD objectBytes = 0;
        ULONG written = 0;
        if (m_property(m_algorithm, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectBytes), sizeof objectBytes,
                       &written, 0) != 0)
            return;
        m_object.resize(objectBytes);
        if (m_create(m_algorithm, &m_state, m_object.data(), objectBytes, nullptr, 0, 0) != 0)
            m_state = nullptr;
    }
    ~Sha256()
    {
        if (m_state)
            m_destroy(m_state);
        if (m_algorithm)
            m_close(m_algorithm, 0);
    }
    bool Ready() const { return m_state != nullptr; }
    bool Add(BYTE* data, DWORD length) { return m_hash(m_state, data, length, 0) == 0; }
    bool Finish(BYTE (&digest)[32]) { return m_finish(m_state, digest, sizeof digest, 0) == 0; }

private:
    template <class Fn>
    static void Resolve(HMODULE module, const char* name, Fn& slot)
    {
        slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }

    decltype(&::BCryptOpenAlgorithmProvider) m_open = nullptr;
    decltype(&::BCryptCloseAlgorithmProvider) m_close = nullptr;
    decltype(&::BCryptGetProperty) m_property = nullptr;
    decltype(&::BCryptCreateHash) m_create = nullptr;
    decltype(&::BCryptHashData) m_hash = nullptr;
    decltype(&::BCryptFinishHash) m_finish = nullptr;
    decltype(&::BCryptDestroyHash) m_destroy = nullptr;
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    std::vector<UCHAR> m_object;
    BCRYPT_HASH_HANDLE m_state = nullptr;
};

// The bare hash of the whole file; false when any step fails.
bool HashWholeFile(const wchar_t* path, unsigned long long& bytes)
{
    Sha256 sha;
    DWORD error = 0;
    const CHeldFile file = CHeldFile::Open(path, error);
    if (!sha.Ready() || !file.IsOpen())
        return false;
    std::vector<BYTE> buffer(kReadBytes);
    bytes = 0;
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), buffer.data(), kReadBytes, &read, nullptr))
            return false;
        if (read == 0)
            break;
        if (!sha.Add(buffer.data(), read))
            return false;
        bytes += read;
    }
    BYTE digest[32];
    return sha.Finish(digest);
}

// One sample in this process: the check or the bare hash, timed.
int Once(const std::wstring& what, const wchar_t* program, const wchar_t* installer, const wchar_t* result)
{
    double us = 0.0;
    if (what == L"check") {
        InstallerCheckStatus status = InstallerCheckStatus::Pending;
        us = TimeUs([&] { status = CheckInstallerTrust(program, installer).result.status; });
        if (status != InstallerCheckStatus::Trusted) {
            std::fprintf(stderr, "check: the installer was not trusted (status %d)\n", static_cast<int>(status));
            return kOnceFailed;
        }
    } else if (what == L"sha256") {
        bool hashed = false;
        unsigned long long bytes = 0;
        us = TimeUs([&] { hashed = HashWholeFile(installer, bytes); });
        if (!hashed) {
            std::fprintf(stderr, "sha256: the installer could not be hashed\n");
            return kOnceFailed;
        }
    } else {
        return 2;
    }
    return WriteTextFile(result, std::to_string(us)) ? 0 : kOnceFailed;
}

// Starts one sample's process and reads its time; a negative value when it failed.
double Sample(const wchar_t* what, const std::wstring& program, const std::wstring& installer,
              const std::wstring& result)
{
    ::DeleteFileW(result.c_str());
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    ChildProcess child(Quoted(self) + L" --once " + what + L" " + Quoted(program) + L" " + Quoted(installer) + L" " +
                       Quoted(result));
    DWORD exitCode = 1;
    if (!child.Started() || !child.Wait(kSampleTimeoutMs, &exitCode) || exitCode != 0)
        return -1.0;
    const std::vector<std::wstring> lines = ReadTextLines(result);
    return lines.empty() ? -1.0 : std::wcstod(lines[0].c_str(), nullptr);
}

// Reads the file once, so that every sample finds it in the cache.
bool WarmTheCache(const std::wstring& installer)
{
    unsigned long long bytes = 0;
    return HashWholeFile(installer.c_str(), bytes) && bytes > 0;
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 6 && std::wcscmp(argv[1], L"--once") == 0)
        return Once(argv[2], argv[3], argv[4], argv[5]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_time.exe <pairs> <signed program> <installer>\n");
        return 2;
    }
    const int pairs = RunsArgument(argc, argv, 11);
    const std::wstring program = argv[2];
    const std::wstring installer = argv[3];
    const std::wstring small = TrustFixturePath(L"plain-setup-A.exe");
    const std::wstring result = FreshWorkFolder(L"cs-bench-check") + L"\\sample.txt";
    DeclareRow({"check.time",
                "Installer check of a signed 200 MB installer, first check of a process, against a bare SHA-256 of "
                "the file (ms)",
                Check::Ratio, kCheckRatioLimit, "ms", 0, ""});
    DeclareRow({"check.fixed",
                "Installer check of the same installer without its 200 MB, first check of a process (ms)", Check::None,
                0.0, "ms", 0, ""});
    if (!WarmTheCache(installer)) {
        std::fprintf(stderr, "check: cannot read %ls\n", installer.c_str());
        return 1;
    }
    for (int pair = 0; pair < pairs; ++pair) {
        double check = 0.0, bare = 0.0;
        if (pair % 2 == 0) {
            check = Sample(L"check", program, installer, result);
            bare = Sample(L"sha256", program, installer, result);
        } else {
            bare = Sample(L"sha256", program, installer, result);
            check = Sample(L"check", program, installer, result);
        }
        const double fixed = Sample(L"check", program, small, result);
        std::fprintf(stderr, "check pair %d: check %.0f ms, bare SHA-256 %.0f ms, check without the padding %.0f ms\n",
                     pair, check / 1000.0, bare / 1000.0, fixed / 1000.0);
        if (check > 0.0 && bare > 0.0)
            PrintSample("check.time", check / 1000.0, bare / 1000.0);
        if (fixed > 0.0)
            PrintSample("check.fixed", fixed / 1000.0);
    }
    return 0;
}
