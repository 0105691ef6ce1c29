// Stands in for the classic edition's silent installer, built twice: once
// with a manifest that asks for administrator rights (the elevation prompt)
// and once at the invoker's level. Like the real one it takes
// "/S /D=<folder>", /D= last and taking the rest of the line. It reads
// "<stay ms> <exit code>" from installer.conf beside it, records its start
// and its end in installer.record beside it (local time, the system's tick,
// whether it runs elevated, the exit code), stays that long, copies
// classic_payload.exe from beside it into the folder as Korvane.exe and ends
// with that code.
#include "stand_in_record.h"

#include <shlobj.h>

#include <cstdlib>

namespace {

bool RunsElevated()
{
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) && elevation.TokenIsElevated;
    ::CloseHandle(token);
    return elevated;
}

std::string ReadSmallFile(const std::wstring& path)
{
    std::string text;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[256];
    DWORD read = 0;
    if (::ReadFile(file, buffer, sizeof buffer - 1, &read, nullptr))
        text.assign(buffer, read);
    ::CloseHandle(file);
    return text;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring folder = field_stand_in::FolderOf(field_stand_in::OwnPath());
    const std::wstring record = folder + L"\\installer.record";
    const std::string conf = ReadSmallFile(folder + L"\\installer.conf");
    char* rest = nullptr;
    const unsigned long stayMs = std::strtoul(conf.c_str(), &rest, 10);
    const int exitCode = static_cast<int>(std::strtol(rest, nullptr, 10));

    const std::wstring commandLine = ::GetCommandLineW();
    field_stand_in::AppendLine(record, L"start\t" + field_stand_in::LocalTimeText() + L"\t" +
                                           std::to_wstring(::GetTickCount64()) + L"\televated " +
                                           (RunsElevated() ? L"yes" : L"no") + L"\t" + commandLine);
    int code = exitCode;
    const size_t target = commandLine.find(L" /D=");
    const size_t silent = commandLine.find(L" /S ");
    if (target == std::wstring::npos || silent == std::wstring::npos || silent > target) {
        code = 2;
    } else {
        ::Sleep(stayMs);
        const std::wstring installFolder = commandLine.substr(target + 4);
        ::SHCreateDirectoryExW(nullptr, installFolder.c_str(), nullptr);
        if (!::CopyFileW((folder + L"\\classic_payload.exe").c_str(), (installFolder + L"\\Korvane.exe").c_str(),
                         FALSE))
            code = 3;
    }
    field_stand_in::AppendLine(record, L"end\t" + field_stand_in::LocalTimeText() + L"\t" +
                                           std::to_wstring(::GetTickCount64()) + L"\tcode " + std::to_wstring(code));
    return code;
}
