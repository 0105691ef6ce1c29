// Stands in for the mini edition asking for the classic edition: it starts
// ClassicSwitch with the integrators' example (docs/examples), from the
// values in launch.txt beside it (UTF-8, one a line: ClassicSwitch.exe,
// installer folder, installer name, mini edition name, gallery name,
// installation folder, scale: a number, or "auto" for the example's
// default). It writes "started" or "failed <error>" to launched.txt beside it
// and then waits, as the mini edition does, until the switch ends it (exit
// code 7 after a minute on its own).
#include "../../docs/examples/start_classic_switch.h"
#include "stand_in_support.h"

#include <cstdlib>
#include <vector>

namespace {
std::vector<std::wstring> ReadUtf8Lines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    char buffer[8192];
    DWORD read = 0;
    std::string text;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    ::CloseHandle(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        std::wstring wide(line.size(), L'\0');
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                                 static_cast<int>(wide.size()));
        wide.resize(static_cast<size_t>(length > 0 ? length : 0));
        lines.push_back(wide);
        start = end + 1;
    }
    return lines;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const std::wstring folder = stand_in::OwnFolder();
    const std::vector<std::wstring> values = ReadUtf8Lines(folder + L"\\launch.txt");
    if (values.size() < 7)
        return 2;
    ClassicSwitchRequest request;
    request.installerFolder = values[1];
    request.installerName = values[2];
    request.miniExeName = values[3];
    request.galleryExeName = values[4];
    request.installFolder = values[5];
    if (values[6] != L"auto")
        request.scale = std::wcstod(values[6].c_str(), nullptr);
    const bool started = StartClassicSwitch(values[0], request);
    stand_in::AppendLine(folder + L"\\launched.txt",
                         started ? L"started" : L"failed " + std::to_wstring(::GetLastError()));
    ::Sleep(60000);
    return 7;
}
