#pragma once
#include "com_ref.h"
#include "noncopyable.h"
#include "win32_base.h"

class AccessibleProgress;
class CCustomWindow;

// The window's side of assistive technology. It hands out the client area's
// object when a reader asks (starting COM and loading the accessibility
// library then, not before), announces each change of the value that the bar
// shows, and cuts the object loose when the window object goes, so that a
// reader that still holds it never reaches freed memory.
class ProgressAccessibility : private CNoCopy {
public:
    // The percentage that the bar shows when the window appears.
    explicit ProgressAccessibility(int shownPercent);
    ~ProgressAccessibility();

    // The answer to WM_GETOBJECT: a reference to the client area's object
    // for the reader, or 0 when the request is for another object or cannot
    // be answered (the window then gives it default processing).
    LRESULT AnswerGetObject(CCustomWindow& window, WPARAM wParam, LPARAM objectId);

    // Raises EVENT_OBJECT_VALUECHANGE for the client area when the bar now
    // shows another value than the one announced last; a repaint that shows
    // the same value raises nothing.
    void AnnounceShownPercent(HWND window, int shownPercent);

private:
    ComRef<AccessibleProgress> m_object;
    int m_announcedPercent;
};
