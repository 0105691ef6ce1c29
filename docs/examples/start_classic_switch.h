// Starting ClassicSwitch from the mini edition: the whole of it.
#pragma once
#include <windows.h>

#include <string>

struct ClassicSwitchRequest {
    std::wstring installerFolder;  // --TempDir: the folder the installer was downloaded into
    std::wstring installerName;    // --AppName: its file name, e.g. L"Korvane Setup.exe"
    std::wstring miniExeName;      // --MiniName: this program's own file name, e.g. L"KorvaneMini.exe"
    std::wstring galleryExeName;   // --GalleryName: the gallery program's file name
    std::wstring installFolder;    // --LocalPath: where the classic edition is installed
    double scale = 1.0;            // --Scale: the display's scale, e.g. 1.5 at 144 dpi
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

// Starts classicSwitchExe (the full path of ClassicSwitch.exe) and returns at
// once: ClassicSwitch ends this program itself. False, with GetLastError(),
// when it could not be started.
inline bool StartClassicSwitch(const std::wstring& classicSwitchExe, const ClassicSwitchRequest& request)
{
    // The program's own path comes first, quoted; no value may start with "-".
    std::wstring commandLine = L"\"" + classicSwitchExe + L"\"";
    commandLine += L" --TempDir";
    AppendArgument(commandLine, request.installerFolder);
    commandLine += L" --AppName";
    AppendArgument(commandLine, request.installerName);
    commandLine += L" --MiniName";
    AppendArgument(commandLine, request.miniExeName);
    commandLine += L" --GalleryName";
    AppendArgument(commandLine, request.galleryExeName);
    commandLine += L" --LocalPath";
    AppendArgument(commandLine, request.installFolder);
    // A plain decimal with a point: ClassicSwitch reads it in the "C" locale.
    const int hundredths = static_cast<int>(request.scale * 100.0 + 0.5);
    commandLine += L" --Scale " + std::to_wstring(hundredths / 100) + L"." + std::to_wstring(hundredths / 10 % 10) +
                   std::to_wstring(hundredths % 10);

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
