// Starting ClassicSwitch from the mini edition: the whole of it.
#pragma once
#include <windows.h>

#include <cmath>
#include <string>

// The scale that lets ClassicSwitch, which is DPI-aware, read the system's
// DPI itself ("--Scale auto"): the recommended value. A program that is not
// DPI-aware, as the mini edition may be, is told 96 dpi on every display.
constexpr double kClassicSwitchAutoScale = 0.0;

struct ClassicSwitchRequest {
    std::wstring installerFolder;  // --TempDir: the folder the installer was downloaded into
    std::wstring installerName;    // --AppName: its file name, e.g. L"Korvane Setup.exe"
    std::wstring miniExeName;      // --MiniName: this program's own file name, e.g. L"KorvaneMini.exe"
    std::wstring galleryExeName;   // --GalleryName: the gallery program's file name
    std::wstring installFolder;    // --LocalPath: where the classic edition is installed
    // --Scale: kClassicSwitchAutoScale, or a factor from 0.01 to 100 (1.5 is
    // 144 dpi), passed with two decimals.
    double scale = kClassicSwitchAutoScale;
};

// Appends " <value>" quoted so that the started program's CommandLineToArgvW
// gives back exactly the value. Backslashes are literal, except before a
// quote: so those that end the value are doubled before the closing quote
// ("C:\Program Files\" would otherwise end in an escaped quote and swallow
// the rest of the line), and a quote inside gets a backslash of its own.
inline void AppendArgument(std::wstring& commandLine, const std::wstring& value)
{
    commandLine += L" \"";
    size_t backslashes = 0;
    for (wchar_t c : value) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        commandLine.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

// A value that ClassicSwitch would not read back: an empty one (it then ends
// at once), one that starts with "-" (it reads that as the next option and
// the value as empty), or one with a NUL (the command line would end there).
inline bool CanPassValue(const std::wstring& value)
{
    return !value.empty() && value[0] != L'-' && value.find(L'\0') == std::wstring::npos;
}

// The command line that starts ClassicSwitch for the request; false, leaving
// commandLine as it was, for a request that ClassicSwitch could not carry out
// (see CanPassValue), for a path with a quote, and for a scale that is not
// kClassicSwitchAutoScale and not from 0.01 to 100 (ClassicSwitch cuts larger
// ones down to 100; negative, tiny or non-finite ones make no visible window).
inline bool ClassicSwitchCommandLine(const std::wstring& classicSwitchExe, const ClassicSwitchRequest& request,
                                     std::wstring& commandLine)
{
    const std::wstring* const values[] = {&request.installerFolder, &request.installerName, &request.miniExeName,
                                          &request.galleryExeName, &request.installFolder};
    for (const std::wstring* value : values) {
        if (!CanPassValue(*value))
            return false;
    }
    if (classicSwitchExe.empty() || classicSwitchExe.find_first_of(std::wstring(L"\"\0", 2)) != std::wstring::npos)
        return false;
    const bool automatic = request.scale == kClassicSwitchAutoScale;
    if (!automatic && !(std::isfinite(request.scale) && request.scale >= 0.01 && request.scale <= 100.0))
        return false;

    // The program's own path comes first, quoted.
    std::wstring line = L"\"" + classicSwitchExe + L"\"";
    line += L" --TempDir";
    AppendArgument(line, request.installerFolder);
    line += L" --AppName";
    AppendArgument(line, request.installerName);
    line += L" --MiniName";
    AppendArgument(line, request.miniExeName);
    line += L" --GalleryName";
    AppendArgument(line, request.galleryExeName);
    line += L" --LocalPath";
    AppendArgument(line, request.installFolder);
    if (automatic) {
        line += L" --Scale auto";
    } else {
        // A plain decimal with a point: ClassicSwitch reads it in the "C" locale.
        const int hundredths = static_cast<int>(request.scale * 100.0 + 0.5);
        line += L" --Scale " + std::to_wstring(hundredths / 100) + L"." + std::to_wstring(hundredths / 10 % 10) +
                std::to_wstring(hundredths % 10);
    }
    commandLine = line;
    return true;
}

// Starts classicSwitchExe (the full path of ClassicSwitch.exe) and returns at
// once: ClassicSwitch ends this program itself. False, with GetLastError(),
// when it could not be started: ERROR_INVALID_PARAMETER for a request that
// ClassicSwitchCommandLine refuses, and nothing is started then.
inline bool StartClassicSwitch(const std::wstring& classicSwitchExe, const ClassicSwitchRequest& request)
{
    std::wstring commandLine;
    if (!ClassicSwitchCommandLine(classicSwitchExe, request, commandLine)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a buffer of
    // its own. No handles are inherited.
    if (!::CreateProcessW(classicSwitchExe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}
