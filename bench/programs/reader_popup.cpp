// The baselines of the screen reader's benchmark: the bare popup of the
// progress window's size and styles, centred on the screen, until it is
// ended, whose client area a screen reader reads:
//   reader_popup.exe --progress     a standard progress bar (msctls_progress32)
//                                   at 80 % fills it; the reader reads it
//                                   through an object that the system makes
//                                   in the reader's own process
//   reader_popup.exe --accessible   the popup answers with a bare object of
//                                   its own (bare_accessible.h), as the
//                                   progress window does with its real one
#include "../support/bare_accessible.h"
#include "../support/bare_popup_window.h"

#include <commctrl.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int)
{
    const bool progress = std::wcsstr(commandLine, L"--progress") != nullptr;
    const SIZE size = ProgressWindowSize(1.0);
    const POINT corner = CentredOnScreen(size);
    BarePopupWindow popup(corner.x, corner.y, size.cx, size.cy);
    if (!popup.Handle())
        return 1;
    if (progress) {
        const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        ::InitCommonControlsEx(&controls);
        RECT client{0, 0, 0, 0};
        ::GetClientRect(popup.Handle(), &client);
        HWND bar = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                                     popup.Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ::SendMessageW(bar, PBM_SETPOS, 80, 0);
    } else {
        AnswerScreenReadersWithBareObject(popup.Handle());
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&message);
    return 0;
}
