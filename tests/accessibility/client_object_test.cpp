// The client area's object inside the test process: what WM_GETOBJECT
// answers, what the object says, when the window announces a new value, and
// that an object held past the window's end only fails.
#include "accessible_progress.h"
#include "custom_window.h"
#include "status_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

VARIANT Child(LONG id)
{
    VARIANT child;
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

const VARIANT kSelf = Child(CHILDID_SELF);

// The identifier with which UI Automation asks a window for its own provider
// (uiautomationcoreapi.h, which this build does not include).
constexpr LONG kUiaRootObjectId = -25;

std::wstring TakeText(BSTR text)
{
    std::wstring value = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return value;
}

void Pump()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A progress window of this process with its timers stopped, so that only
// the test moves it. The frame deletes the window object with its window.
class ClientObject : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_window = new CCustomWindow;
        ASSERT_TRUE(m_window->CreateProgressWindow(RECT{0, 0, 400, 200}));
        m_hWnd = m_window->m_hWnd;
        for (UINT_PTR id : {TIMER_PROGRESS, TIMER_PREPARE, TIMER_QUIT, TIMER_LAUNCH})
            ::KillTimer(m_hWnd, id);
        m_window->SetWindowPos(nullptr, 300, 200, 420, 114, SWP_NOZORDER);
    }

    void TearDown() override
    {
        if (m_object)
            m_object->Release();
        if (::IsWindow(m_hWnd))
            ::DestroyWindow(m_hWnd);
        Pump();
        ::CoUninitialize();
    }

    // The object as a reader gets it: WM_GETOBJECT, then the reference the
    // window handed out.
    IAccessible* Object()
    {
        if (!m_object) {
            const LRESULT answer = ::SendMessageW(m_hWnd, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
            EXPECT_GT(answer, 0);
            EXPECT_EQ(::ObjectFromLresult(answer, IID_IAccessible, 0, reinterpret_cast<void**>(&m_object)), S_OK);
        }
        return m_object;
    }

    std::wstring Value()
    {
        BSTR value = nullptr;
        EXPECT_EQ(Object()->get_accValue(kSelf, &value), S_OK);
        return TakeText(value);
    }

    RECT ClientOnScreen() const
    {
        RECT client{0, 0, 0, 0};
        ::GetClientRect(m_hWnd, &client);
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        return client;
    }

    CCustomWindow* m_window = nullptr;
    HWND m_hWnd = nullptr;
    IAccessible* m_object = nullptr;
};

TEST(ClientObjectRequest, OnlyTheClientAreaIsAnsweredWhateverTheWidthOfTheIdentifier)
{
    const struct {
        LPARAM id;
        bool answered;
    } cases[] = {
        {static_cast<LPARAM>(OBJID_CLIENT), true},                      // sign-extended in a 64-bit build
        {static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)), true},  // as a 32-bit value
        {static_cast<LPARAM>(OBJID_WINDOW), false},
        {static_cast<LPARAM>(OBJID_NATIVEOM), false},
        {static_cast<LPARAM>(kUiaRootObjectId), false},
        {static_cast<LPARAM>(static_cast<DWORD>(kUiaRootObjectId)), false},
        {0, false},
        {4, false},  // a child window's identifier
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id);
        EXPECT_EQ(AsksForClientObject(c.id), c.answered);
    }
}

TEST_F(ClientObject, OtherObjectsGetDefaultProcessing)
{
    for (LONG id : {OBJID_WINDOW, OBJID_NATIVEOM, kUiaRootObjectId, OBJID_VSCROLL})
        EXPECT_EQ(::SendMessageW(m_hWnd, WM_GETOBJECT, 0, static_cast<LPARAM>(id)), 0) << id;
}

TEST_F(ClientObject, SaysNameRoleStateLocationAndNoChildren)
{
    IAccessible* object = Object();
    ASSERT_NE(object, nullptr);
    BSTR name = nullptr;
    ASSERT_EQ(object->get_accName(kSelf, &name), S_OK);
    EXPECT_EQ(TakeText(name), std::wstring(kStatusMessage, kStatusMessageLength));

    VARIANT role, state;
    ASSERT_EQ(object->get_accRole(kSelf, &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_PROGRESSBAR);
    ASSERT_EQ(object->get_accState(kSelf, &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    EXPECT_EQ(state.lVal, STATE_SYSTEM_READONLY);

    long left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(object->accLocation(&left, &top, &width, &height, kSelf), S_OK);
    const RECT client = ClientOnScreen();
    EXPECT_EQ(left, client.left);
    EXPECT_EQ(top, client.top);
    EXPECT_EQ(width, client.right - client.left);
    EXPECT_EQ(height, client.bottom - client.top);
    EXPECT_EQ(width, 416);  // the window's 420 less its client edge

    long children = -1;
    EXPECT_EQ(object->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, 0);
    VARIANT end;
    EXPECT_EQ(object->accNavigate(NAVDIR_FIRSTCHILD, kSelf, &end), S_FALSE);
    EXPECT_EQ(end.vt, VT_EMPTY);
    IDispatch* child = nullptr;
    EXPECT_EQ(object->get_accChild(Child(1), &child), E_INVALIDARG);
    EXPECT_EQ(child, nullptr);
    BSTR other = nullptr;
    EXPECT_EQ(object->get_accName(Child(1), &other), E_INVALIDARG);
}

TEST_F(ClientObject, HitTestFindsItselfInsideTheClientAreaOnly)
{
    const RECT client = ClientOnScreen();
    const struct {
        long x, y;
        bool inside;
    } cases[] = {
        {client.left, client.top, true},
        {client.right - 1, client.bottom - 1, true},
        {(client.left + client.right) / 2, (client.top + client.bottom) / 2, true},
        {client.right, client.top, false},
        {client.left - 1, client.top, false},
        {client.left, client.bottom, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        VARIANT hit;
        const HRESULT result = Object()->accHitTest(c.x, c.y, &hit);
        EXPECT_EQ(result, c.inside ? S_OK : S_FALSE);
        EXPECT_EQ(hit.vt, c.inside ? VT_I4 : VT_EMPTY);
        if (c.inside) {
            EXPECT_EQ(hit.lVal, CHILDID_SELF);
        }
    }
}

// A reader that moves up reaches the window's own object, which the system
// makes; under Wine 8 that object answers little more than its existence.
TEST_F(ClientObject, ItsParentIsTheWindowsStandardObject)
{
    IDispatch* parent = nullptr;
    ASSERT_EQ(Object()->get_accParent(&parent), S_OK);
    ASSERT_NE(parent, nullptr);
    IAccessible* window = nullptr;
    EXPECT_EQ(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&window)), S_OK);
    EXPECT_NE(window, static_cast<IAccessible*>(Object()));
    if (window)
        window->Release();
    parent->Release();
}

// The value is the percentage that the bar shows, capped as the fill is.
TEST_F(ClientObject, TheValueIsThePercentageThatTheBarShows)
{
    const struct {
        int progress;
        const wchar_t* value;
    } cases[] = {
        {60, L"60%"},  {61, L"61%"}, {80, L"80%"}, {94, L"94%"}, {95, L"95%"},
        {100, L"95%"}, {0, L"0%"},   {-5, L"0%"},  {1, L"1%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress);
        m_window->m_nProgress = c.progress;
        EXPECT_EQ(Value(), c.value);
    }
}

// Counts value-change events of one window, delivered out of context as a
// screen reader gets them.
class ValueEvents {
public:
    explicit ValueEvents(HWND window)
    {
        s_window = window;
        s_count = 0;
        m_hook = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &OnEvent, 0, 0,
                                   WINEVENT_OUTOFCONTEXT);
    }
    ~ValueEvents()
    {
        if (m_hook)
            ::UnhookWinEvent(m_hook);
        s_window = nullptr;
    }
    ValueEvents(const ValueEvents&) = delete;
    ValueEvents& operator=(const ValueEvents&) = delete;

    bool Hooked() const { return m_hook != nullptr; }
    // The events that arrived since the last call.
    int Take()
    {
        for (int i = 0; i < 10; ++i) {
            Pump();
            ::Sleep(5);
        }
        const int count = s_count;
        s_count = 0;
        return count;
    }

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD, HWND window, LONG objectId, LONG childId, DWORD, DWORD)
    {
        if (window == s_window && objectId == OBJID_CLIENT && childId == CHILDID_SELF)
            ++s_count;
    }

    static HWND s_window;
    static int s_count;
    HWINEVENTHOOK m_hook = nullptr;
};
HWND ValueEvents::s_window = nullptr;
int ValueEvents::s_count = 0;

// An event for each change of the shown value, from the animation's ticks
// and from the switch's jump to the end; none for a repaint that shows the
// same value, nor for a jump from 95 to 100, which the bar draws as 95.
TEST_F(ClientObject, AnnouncesEachChangeOfTheShownValueAndNothingElse)
{
    ValueEvents events(m_hWnd);
    ASSERT_TRUE(events.Hooked());
    auto tick = [this] { ::SendMessageW(m_hWnd, WM_TIMER, TIMER_PROGRESS, 0); };

    tick();
    EXPECT_EQ(m_window->m_nProgress, 61);
    EXPECT_EQ(events.Take(), 1) << "the first step";

    for (int i = 0; i < 19; ++i)
        tick();
    EXPECT_EQ(m_window->m_nProgress, 80);
    EXPECT_EQ(events.Take(), 19) << "a step a tick up to 80";

    // Above 80 one tick of two only repaints; which of the two depends on the
    // program-wide tick count that earlier tests left behind.
    tick();
    tick();
    EXPECT_EQ(m_window->m_nProgress, 81);
    EXPECT_EQ(events.Take(), 1) << "two ticks above 80: one step, one pause";

    m_window->RedrawProgressBar();
    EXPECT_EQ(events.Take(), 0) << "a repaint of the same value";

    m_window->JumpProgressToEnd();
    EXPECT_EQ(events.Take(), 1) << "the jump from 81";
    m_window->RedrawProgressBar();
    EXPECT_EQ(events.Take(), 0);
}

TEST_F(ClientObject, AJumpFromTheAnimationsEndChangesNothingThatIsShown)
{
    ValueEvents events(m_hWnd);
    ASSERT_TRUE(events.Hooked());
    m_window->m_nProgress = 95;
    m_window->RedrawProgressBar();
    EXPECT_EQ(events.Take(), 1) << "95 is shown";
    m_window->JumpProgressToEnd();
    EXPECT_EQ(m_window->m_nProgress, 100);
    EXPECT_EQ(events.Take(), 0) << "100 shows as 95";
    EXPECT_EQ(Value(), L"95%");
}

// The window goes (a close request destroys it, and the frame deletes the
// window object) while a reader still holds the object: every call fails
// with CO_E_OBJNOTCONNECTED and touches nothing of the freed window; the
// object itself lives on until the reader lets go.
TEST_F(ClientObject, AnObjectHeldAfterItsWindowHasGoneOnlyFails)
{
    IAccessible* object = Object();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Value(), L"60%");
    ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    ASSERT_FALSE(::IsWindow(m_hWnd));

    BSTR text = nullptr;
    VARIANT variant;
    long a = 0, b = 0, c = 0, d = 0;
    IDispatch* dispatch = nullptr;
    UINT count = 0;
    const std::vector<std::pair<const char*, HRESULT>> calls = {
        {"get_accName", object->get_accName(kSelf, &text)},
        {"get_accValue", object->get_accValue(kSelf, &text)},
        {"get_accDescription", object->get_accDescription(kSelf, &text)},
        {"get_accRole", object->get_accRole(kSelf, &variant)},
        {"get_accState", object->get_accState(kSelf, &variant)},
        {"accLocation", object->accLocation(&a, &b, &c, &d, kSelf)},
        {"get_accParent", object->get_accParent(&dispatch)},
        {"get_accChildCount", object->get_accChildCount(&a)},
        {"get_accChild", object->get_accChild(kSelf, &dispatch)},
        {"accNavigate", object->accNavigate(NAVDIR_FIRSTCHILD, kSelf, &variant)},
        {"accHitTest", object->accHitTest(0, 0, &variant)},
        {"get_accFocus", object->get_accFocus(&variant)},
        {"get_accSelection", object->get_accSelection(&variant)},
        {"accDoDefaultAction", object->accDoDefaultAction(kSelf)},
        {"GetTypeInfoCount", object->GetTypeInfoCount(&count)},
    };
    for (const auto& call : calls)
        EXPECT_EQ(call.second, CO_E_OBJNOTCONNECTED) << call.first;
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(dispatch, nullptr);

    IUnknown* unknown = nullptr;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    if (unknown)
        unknown->Release();
    // TearDown lets go of the last reference.
}

}  // namespace
