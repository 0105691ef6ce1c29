/*
 * Converts the Linux paths set by the build into Windows paths on drive Z:, and appends helper
 * program and fixture names to them.
 */
#include "test_paths.h"

#include "win32_base.h"

std::wstring WindowsPathFromUnix(const char* unixPath)
{
    std::string path(unixPath);
    // Only absolute paths get the drive. A relative path keeps no drive and only has its slashes
    // turned.
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& ch : path) {
        if (ch == '/')
            ch = '\\';
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    // A length counted with -1 includes the terminator, so the string is one shorter: "a" gives 2,
    // which leaves one character.
    std::wstring wide(static_cast<size_t>(length > 0 ? length - 1 : 0), L'\0');
    if (length > 1)
        ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
    return wide;
}

std::wstring ProgramUnderTestPath()
{
    return WindowsPathFromUnix(CS_PROGRAM_PATH);
}

std::wstring TestProgramPath(const wchar_t* name)
{
    return WindowsPathFromUnix(CS_TEST_PROGRAMS_DIR) + L"\\" + name;
}

std::wstring TrustFixturePath(const wchar_t* name)
{
    return WindowsPathFromUnix(CS_TRUST_FIXTURES_DIR) + L"\\" + name;
}
