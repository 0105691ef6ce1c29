// Tries, over and over, to change the file at an installer's path the ways a
// program of the same user could: rename or delete it and put another file
// in its place, copy or move another file over it, replace it, or write into
// it. In "alternate" mode every other success puts the original back, so
// that a check may see either file; in "after-hold" mode it waits until
// someone holds the file (a write is refused as a sharing violation), tries
// for as long as it is held, and stops once it is not.
//   installer_swapper.exe <installer> <other file> <original copy> <stop file> <report> [alternate|after-hold]
// Runs until the stop file exists (at most two minutes). The report gets one
// line per kind of attempt: "<kind> <attempts> <successes> <last error>".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Attempts {
    const char* kind;
    unsigned tries = 0;
    unsigned successes = 0;
    DWORD lastError = 0;
    bool Note(bool ok)
    {
        ++tries;
        if (ok)
            ++successes;
        else
            lastError = ::GetLastError();
        return ok;
    }
};

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Someone holds the file: an open for writing is refused as a sharing
// violation. The open itself writes nothing.
bool Held(const std::wstring& path)
{
    HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool WriteInto(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // A byte of the DOS stub's text: a changed file that still runs.
    LARGE_INTEGER at;
    at.QuadPart = 0x4E;
    DWORD written = 0;
    const bool ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::WriteFile(file, "t", 1, &written, nullptr);
    ::CloseHandle(file);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: installer_swapper <installer> <other> <original> <stop> <report> [alternate]\n");
        return 2;
    }
    const std::wstring installer = argv[1];
    const std::wstring other = argv[2];
    const std::wstring original = argv[3];
    const std::wstring stop = argv[4];
    const bool alternate = argc > 6 && std::wcscmp(argv[6], L"alternate") == 0;
    const bool afterHold = argc > 6 && std::wcscmp(argv[6], L"after-hold") == 0;
    const std::wstring aside = installer + L".aside";
    const std::wstring spare = installer + L".spare";

    Attempts rename{"rename"}, remove{"delete"}, copyOver{"copy-over"}, moveOver{"move-over"}, replace{"replace"},
        write{"write"};
    bool otherInPlace = false;
    const ULONGLONG until = ::GetTickCount64() + 120000;
    unsigned heldAfterMs = 0;
    unsigned heldForMs = 0;
    if (afterHold) {
        const ULONGLONG waitStart = ::GetTickCount64();
        for (;;) {
            if (Held(installer))
                break;
            if (Exists(stop) || ::GetTickCount64() >= until)
                break;
            ::Sleep(1);
        }
        heldAfterMs = static_cast<unsigned>(::GetTickCount64() - waitStart);
    }
    const ULONGLONG heldSince = ::GetTickCount64();
    while (!Exists(stop) && ::GetTickCount64() < until) {
        if (afterHold && !Held(installer)) {
            heldForMs = static_cast<unsigned>(::GetTickCount64() - heldSince);
            break;
        }
        // What goes in next: the other file, or in alternate mode, after the
        // other one got in, the original again.
        const std::wstring& next = alternate && otherInPlace ? original : other;
        bool swapped = false;
        if (rename.Note(::MoveFileExW(installer.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)))
            swapped = ::CopyFileW(next.c_str(), installer.c_str(), FALSE) != FALSE;
        else if (remove.Note(::DeleteFileW(installer.c_str())))
            swapped = ::CopyFileW(next.c_str(), installer.c_str(), FALSE) != FALSE;
        else if (copyOver.Note(::CopyFileW(next.c_str(), installer.c_str(), FALSE)))
            swapped = true;
        else if (::CopyFileW(next.c_str(), spare.c_str(), FALSE) &&
                 moveOver.Note(::MoveFileExW(spare.c_str(), installer.c_str(), MOVEFILE_REPLACE_EXISTING)))
            swapped = true;
        else if (::CopyFileW(next.c_str(), spare.c_str(), FALSE) &&
                 replace.Note(::ReplaceFileW(installer.c_str(), spare.c_str(), nullptr, 0, nullptr, nullptr)))
            swapped = true;
        else
            write.Note(WriteInto(installer));
        if (swapped)
            otherInPlace = !otherInPlace || !alternate;
        ::Sleep(1);
    }

    FILE* report = _wfopen(argv[5], L"w");
    if (!report)
        return 3;
    for (const Attempts* a : {&rename, &remove, &copyOver, &moveOver, &replace, &write})
        std::fprintf(report, "%s %u %u %lu\n", a->kind, a->tries, a->successes, a->lastError);
    if (afterHold)
        std::fprintf(report, "held-after-ms %u held-for-ms %u\n", heldAfterMs, heldForMs);
    std::fclose(report);
    return 0;
}
