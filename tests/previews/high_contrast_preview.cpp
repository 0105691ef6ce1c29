// Shows the progress window in Windows' high-contrast mode with one of the
// test themes, for screenshots (tools/screenshot.sh --high-contrast):
//   high_contrast_preview.exe <theme number> [progress] [milliseconds]
// Wine cannot switch the mode, so this program sets the theme's colours and
// puts the window in the state that reading the mode as on leaves it in. The
// system's colours come back when it ends. Without a theme number it lists
// the themes, one name a line.
#include "painting/high_contrast_themes.h"
#include "custom_window.h"

#include <cstdio>
#include <cwchar>
#include <vector>

int wmain(int argc, wchar_t** argv)
{
    const std::vector<NamedTheme> themes = HighContrastThemes();
    if (argc < 2) {
        for (const NamedTheme& theme : themes)
            std::printf("%s\n", theme.name);
        return 0;
    }
    const size_t index = std::wcstoul(argv[1], nullptr, 10);
    if (index >= themes.size())
        return 2;
    const int progress = argc > 2 ? static_cast<int>(std::wcstol(argv[2], nullptr, 10)) : 80;
    const DWORD lifetimeMs = argc > 3 ? static_cast<DWORD>(std::wcstoul(argv[3], nullptr, 10)) : 5000;

    const SystemColorsSetTo colors(themes[index].colors);
    auto* window = new CCustomWindow;  // deleted by the frame with its window
    if (!window->CreateProgressWindow(RECT{0, 0, 400, 200}))
        return 1;
    const HWND hWnd = window->m_hWnd;
    for (UINT_PTR id : {TIMER_PROGRESS, TIMER_PREPARE, TIMER_QUIT, TIMER_LAUNCH})
        ::KillTimer(hWnd, id);
    window->m_bHighContrast = true;
    window->m_nProgress = progress;
    const int width = 420, height = 114;
    window->SetWindowPos(nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                         (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER);
    ::InvalidateRect(hWnd, nullptr, FALSE);

    const ULONGLONG end = ::GetTickCount64() + lifetimeMs;
    while (::IsWindow(hWnd) && ::GetTickCount64() < end) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    return 0;
}
