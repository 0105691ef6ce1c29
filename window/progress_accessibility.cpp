#include "progress_accessibility.h"

#include "accessible_progress.h"

// Out of line, as the destructor is: both need the object's complete type.
ProgressAccessibility::ProgressAccessibility(int shownPercent) : m_announcedPercent(shownPercent) {}

ProgressAccessibility::~ProgressAccessibility()
{
    if (!m_object)
        return;
    m_object->Disconnect();
    // Readers in other processes hold the object through COM's stubs; this
    // drops them, and their next call fails at once.
    Oleacc().CoDisconnectObject(m_object.Get(), 0);
}

LRESULT ProgressAccessibility::AnswerGetObject(CCustomWindow& window, WPARAM wParam, LPARAM objectId)
{
    if (!AsksForClientObject(objectId) || !JoinComApartment())
        return 0;
    if (!m_object)
        m_object.Reset(AccessibleProgress::Create(window));
    const LRESULT answer = Oleacc().LresultFromObject(__uuidof(IAccessible), wParam, m_object.Get());
    // A failure comes back as a negative HRESULT.
    return answer > 0 ? answer : 0;
}

void ProgressAccessibility::AnnounceShownPercent(HWND window, int shownPercent)
{
    if (shownPercent == m_announcedPercent)
        return;
    m_announcedPercent = shownPercent;
    ::NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}
