// Holds a file the way a program still writing it does: open for writing,
// shared with nobody, for as long as the test asks.
//   file_holder.exe <path> <ms> [<marker>]
// Once it holds the file it writes "holding" to its output and, when a
// marker path is given, creates that file, so that a test can wait for it;
// then it sleeps ms, lets the file go and ends with 0. It ends with 2 on a
// wrong command line and with 3 when it cannot open the file.
// A Windows program on purpose: Wine enforces share modes only between
// Windows processes, a Linux process holding the file would block nobody.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3 || argc > 4)
        return 2;
    wchar_t* end = nullptr;
    const unsigned long ms = std::wcstoul(argv[2], &end, 10);
    if (end == argv[2] || *end != L'\0')
        return 2;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open: error %lu\n", ::GetLastError());
        return 3;
    }
    if (argc == 4) {
        HANDLE marker = ::CreateFileW(argv[3], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE)
            ::CloseHandle(marker);
    }
    std::printf("holding\n");
    std::fflush(stdout);
    ::Sleep(ms);
    ::CloseHandle(file);
    return 0;
}
