#include "command_line.h"

#include "afxgdi.h"
#include "win32_base.h"
#include "custom_window.h"
#include "scaling.h"

#include <shellapi.h>
#include <cstdlib>

namespace {

// Option names and the word "auto" match without regard to the case of A-Z
// alone, as the C locale folds; other characters must be equal.
bool AsciiCaseInsensitiveEqual(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return i == a.size() && b[i] == L'\0';
}

bool IsOptionName(const std::wstring& argument)
{
    return argument.size() >= 2 && argument[0] == L'-' && argument[1] == L'-';
}

void StoreOption(const std::wstring& name, std::wstring value, CommandLineOptions& options)
{
    if (AsciiCaseInsensitiveEqual(name, L"TempDir")) {
        options.tempDir = std::move(value);
    } else if (AsciiCaseInsensitiveEqual(name, L"AppName")) {
        options.appName = std::move(value);
    } else if (AsciiCaseInsensitiveEqual(name, L"MiniName")) {
        options.miniName = std::move(value);
    } else if (AsciiCaseInsensitiveEqual(name, L"GalleryName")) {
        options.galleryName = std::move(value);
    } else if (AsciiCaseInsensitiveEqual(name, L"LocalPath")) {
        for (wchar_t& ch : value) {
            if (ch == L'/')
                ch = L'\\';
        }
        options.localPath = std::move(value);
    } else if (AsciiCaseInsensitiveEqual(name, L"Scale")) {
        const ScaleValue scale = ParseScaleValue(value);
        options.scaleAuto = scale.automatic;
        if (!scale.automatic)
            options.scale = scale.factor;
    }
}

// The system DPI as this DPI-aware process sees it: on every Windows from 7
// on, the screen's LOGPIXELSY (GetDpiForSystem exists only from Windows 10
// 1607). A process that is not DPI-aware would be told 96 on Windows, which
// is why the mini edition cannot answer this for us.
int SystemDpi()
{
    CClientDC screen(nullptr);
    return screen.m_hDC ? ::GetDeviceCaps(screen.m_hDC, LOGPIXELSY) : 0;
}

}  // namespace

ScaleValue ParseScaleValue(const std::wstring& text)
{
    if (AsciiCaseInsensitiveEqual(text, L"auto"))
        return ScaleValue{true, 0.0};
    return ScaleValue{false, ClampScale(::_wtof(text.c_str()))};
}

void ApplyArguments(const std::vector<std::wstring>& arguments, CommandLineOptions& options)
{
    size_t i = 1;
    while (i < arguments.size()) {
        if (!IsOptionName(arguments[i])) {
            ++i;
            continue;
        }
        const std::wstring name = arguments[i].substr(2);
        std::wstring joined;
        size_t j = i + 1;
        // An empty argument is a value: its first character is the terminator.
        for (; j < arguments.size() && (arguments[j].empty() || arguments[j][0] != L'-'); ++j) {
            if (!joined.empty())
                joined += L' ';
            joined += arguments[j];
        }
        StoreOption(name, std::move(joined), options);
        i = j;
    }
}

bool SplitCommandLine(const wchar_t* commandLine, std::vector<std::wstring>& arguments)
{
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return false;
    arguments.assign(argv, argv + (count > 0 ? count : 0));
    ::LocalFree(argv);
    return true;
}

void CCustomWindow::ParseCommandLine(const wchar_t* commandLine)
{
    std::vector<std::wstring> arguments;
    if (!SplitCommandLine(commandLine, arguments))
        return;
    CommandLineOptions options{m_strTempDir.Str(),   m_strAppName.Str(), m_strMiniName.Str(), m_strGalleryName.Str(),
                               m_strLocalPath.Str(), m_dScale,           m_bScaleAuto};
    ApplyArguments(arguments, options);
    m_strTempDir = CString(std::move(options.tempDir));
    m_strAppName = CString(std::move(options.appName));
    m_strMiniName = CString(std::move(options.miniName));
    m_strGalleryName = CString(std::move(options.galleryName));
    m_strLocalPath = CString(std::move(options.localPath));
    m_bScaleAuto = options.scaleAuto;
    m_dScale = options.scaleAuto ? ScaleForSystemDpi(SystemDpi()) : options.scale;
}
