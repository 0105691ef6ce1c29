// Stands in for installers that do more than install and end, set by files
// beside it:
//   exit_code.txt   the code it ends with (decimal; 0 without the file);
//   handover.txt    present: it starts a copy of itself, the same file and
//                   so the same process name, with "/copy" before its own
//                   arguments, and ends at once, as an installer that
//                   restarts itself elevated does; the copy does the work.
// The work: honour "/S /D=<folder>" (/D= last, taking the rest of the line),
// wait a while, then put classic_payload.exe from beside it into the folder
// as Korvane.exe, at the very end, so that a classic edition started before
// the work is done finds nothing to start. Every start appends its command
// line to installer_calls.txt beside it; the copy appends "copy done" when
// it has installed.
#include "stand_in_support.h"

#include <shlobj.h>

namespace {

constexpr DWORD kWorkMs = 800;
constexpr DWORD kCopyWorkMs = 2000;

bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

DWORD ExitCodeFromFile(const std::wstring& path)
{
    std::vector<BYTE> bytes;
    if (!stand_in::ReadWholeFile(path.c_str(), bytes))
        return 0;
    return std::strtoul(std::string(bytes.begin(), bytes.end()).c_str(), nullptr, 10);
}

bool StartCopy(const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + stand_in::OwnPath() + L"\" /copy" + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring commandLine = ::GetCommandLineW();
    const std::wstring folder = stand_in::OwnFolder();
    stand_in::AppendLine(folder + L"\\installer_calls.txt", commandLine);

    const size_t target = commandLine.find(L" /D=");
    const size_t silent = commandLine.find(L" /S ");
    if (target == std::wstring::npos || silent == std::wstring::npos || silent > target)
        return 2;
    const bool isCopy = commandLine.find(L" /copy ") != std::wstring::npos;
    if (!isCopy && Exists(folder + L"\\handover.txt"))
        return StartCopy(commandLine.substr(silent)) ? static_cast<int>(ExitCodeFromFile(folder + L"\\exit_code.txt"))
                                                     : 4;

    ::Sleep(isCopy ? kCopyWorkMs : kWorkMs);
    const std::wstring installFolder = commandLine.substr(target + 4);
    ::SHCreateDirectoryExW(nullptr, installFolder.c_str(), nullptr);
    const std::wstring payload = folder + L"\\classic_payload.exe";
    const std::wstring classic = installFolder + L"\\Korvane.exe";
    if (!::CopyFileW(payload.c_str(), classic.c_str(), FALSE))
        return 3;
    if (isCopy) {
        stand_in::AppendLine(folder + L"\\installer_calls.txt", L"copy done");
        return 0;
    }
    return static_cast<int>(ExitCodeFromFile(folder + L"\\exit_code.txt"));
}
