#include "custom_window.h"

LRESULT CCustomWindow::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    const LRESULT answer = m_accessibility.AnswerGetObject(*this, wParam, lParam);
    // Any other object, or a request that cannot be answered, gets what the
    // system makes of the window by itself.
    return answer ? answer : Default();
}
