/*
 * Presents the window's client area to assistive technology as one IAccessible object without
 * children. Each query first passes CheckCall or Window(): the window must still exist and, where
 * a child id is given, it must be CHILDID_SELF. Only after that does a method read the window's
 * progress, the status text or the client rectangle. Strings are allocated through Oleacc(), and
 * the parent comes from the system's standard window object. The object lives on its own
 * interlocked count, so Disconnect can come before the last Release.
 */
#include "accessible_progress.h"

#include "bar_geometry.h"
#include "custom_window.h"
#include "status_message.h"

namespace {

// Only a VT_I4 holding CHILDID_SELF passes; any other type, or a child id such as 1, is rejected.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// VariantInit without oleaut32: an empty variant.
void SetEmpty(VARIANT* variant)
{
    variant->vt = VT_EMPTY;
}

void SetInt(VARIANT* variant, LONG value)
{
    variant->vt = VT_I4;
    variant->lVal = value;
}

// The BSTR goes to the caller; if the allocation fails, *out stays null and the call reports
// E_OUTOFMEMORY.
HRESULT Text(const wchar_t* text, BSTR* out)
{
    *out = Oleacc().SysAllocString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

bool AsksForClientObject(LPARAM objectId)
{
    // Cutting to 32 bits first makes the zero-extended and the sign-extended forms of OBJID_CLIENT
    // compare equal as a LONG.
    return static_cast<LONG>(static_cast<DWORD>(objectId)) == OBJID_CLIENT;
}

AccessibleProgress* AccessibleProgress::Create(CCustomWindow& window)
{
    // The count starts at 1 in the member's initialiser, so the caller already holds one
    // reference.
    return new AccessibleProgress(window);
}

void AccessibleProgress::Disconnect()
{
    // Only the pointer is cleared. References held elsewhere keep the object alive, but from now
    // on Window() returns null.
    m_window = nullptr;
}

HWND AccessibleProgress::Window() const
{
    // IsWindow also catches a native window that is destroyed but not yet disconnected.
    return m_window && ::IsWindow(m_window->m_hWnd) ? m_window->m_hWnd : nullptr;
}

HRESULT AccessibleProgress::CheckCall(const VARIANT& child) const
{
    // The connection is tested first, so a disconnected object reports CO_E_OBJNOTCONNECTED even
    // for a bad child id.
    if (!Window())
        return CO_E_OBJNOTCONNECTED;
    return IsSelf(child) ? S_OK : E_INVALIDARG;
}

RECT AccessibleProgress::ClientOnScreen() const
{
    // Callers reach this only after Window() has succeeded, because m_window is dereferenced
    // without a check.
    RECT client{0, 0, 0, 0};
    ::GetClientRect(m_window->m_hWnd, &client);
    ::MapWindowPoints(m_window->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

HRESULT AccessibleProgress::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three interfaces share one pointer, because IAccessible derives from IDispatch and
    // IDispatch from IUnknown.
    if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG AccessibleProgress::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_references));
}

ULONG AccessibleProgress::Release()
{
    // The decrement is interlocked so that Release from different threads counts correctly. left
    // is a local, so returning it after delete this reads no freed memory.
    const LONG left = ::InterlockedDecrement(&m_references);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT AccessibleProgress::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    // The count is written as 0 even when the result is CO_E_OBJNOTCONNECTED.
    return Window() ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::GetTypeInfo(UINT, LCID, ITypeInfo** info)
{
    if (info)
        *info = nullptr;
    return Window() ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return Window() ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return Window() ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
}

// The window's standard object, made by the system, so that a reader that
// goes up from the client area finds the window and its own children.
HRESULT AccessibleProgress::get_accParent(IDispatch** parent)
{
    if (!parent)
        return E_POINTER;
    *parent = nullptr;
    HWND window = Window();
    if (!window)
        return CO_E_OBJNOTCONNECTED;
    // The result is whatever the system's standard object call returns, with *parent already
    // nulled in case it fails.
    return Oleacc().CreateStdAccessibleObject(window, OBJID_WINDOW, __uuidof(IDispatch),
                                              reinterpret_cast<void**>(parent));
}

HRESULT AccessibleProgress::get_accChildCount(long* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    // The client area has no children, so the count is 0.
    return Window() ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::get_accChild(VARIANT, IDispatch** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // With no children, every child id is invalid.
    return Window() ? E_INVALIDARG : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::get_accName(VARIANT child, BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    const HRESULT check = CheckCall(child);
    // The name is always kStatusMessage, whatever the progress.
    return FAILED(check) ? check : Text(kStatusMessage, name);
}

HRESULT AccessibleProgress::get_accValue(VARIANT child, BSTR* value)
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    const HRESULT check = CheckCall(child);
    if (FAILED(check))
        return check;
    // For example, m_nProgress 80 gives "80%", 97 is capped to "95%", and -3 gives "0%".
    const CString text = DecimalString(static_cast<unsigned>(ShownPercent(m_window->m_nProgress))) + L"%";
    return Text(text, value);
}

HRESULT AccessibleProgress::get_accDescription(VARIANT child, BSTR* description)
{
    if (!description)
        return E_POINTER;
    *description = nullptr;
    const HRESULT check = CheckCall(child);
    // S_FALSE with a null string means the object has no description; help, shortcut and default
    // action follow the same pattern.
    return FAILED(check) ? check : S_FALSE;
}

HRESULT AccessibleProgress::get_accRole(VARIANT child, VARIANT* role)
{
    if (!role)
        return E_POINTER;
    // The out variant is emptied before the check, so a failed call still leaves VT_EMPTY rather
    // than stale contents.
    SetEmpty(role);
    const HRESULT check = CheckCall(child);
    if (FAILED(check))
        return check;
    SetInt(role, ROLE_SYSTEM_PROGRESSBAR);
    return S_OK;
}

HRESULT AccessibleProgress::get_accState(VARIANT child, VARIANT* state)
{
    if (!state)
        return E_POINTER;
    SetEmpty(state);
    const HRESULT check = CheckCall(child);
    if (FAILED(check))
        return check;
    // The only state is read-only.
    SetInt(state, STATE_SYSTEM_READONLY);
    return S_OK;
}

HRESULT AccessibleProgress::get_accHelp(VARIANT child, BSTR* help)
{
    if (!help)
        return E_POINTER;
    *help = nullptr;
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : S_FALSE;
}

HRESULT AccessibleProgress::get_accHelpTopic(BSTR* helpFile, VARIANT child, long* topic)
{
    // Both out pointers are required, and both are cleared before the check.
    if (!helpFile || !topic)
        return E_POINTER;
    *helpFile = nullptr;
    *topic = 0;
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : S_FALSE;
}

HRESULT AccessibleProgress::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut)
{
    if (!shortcut)
        return E_POINTER;
    *shortcut = nullptr;
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : S_FALSE;
}

// Nothing in the window takes the keyboard, and nothing can be selected.
HRESULT AccessibleProgress::get_accFocus(VARIANT* child)
{
    if (!child)
        return E_POINTER;
    SetEmpty(child);
    // S_FALSE with VT_EMPTY tells the reader that nothing has the focus.
    return Window() ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::get_accSelection(VARIANT* children)
{
    if (!children)
        return E_POINTER;
    SetEmpty(children);
    return Window() ? S_FALSE : CO_E_OBJNOTCONNECTED;
}

HRESULT AccessibleProgress::get_accDefaultAction(VARIANT child, BSTR* action)
{
    if (!action)
        return E_POINTER;
    *action = nullptr;
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : S_FALSE;
}

HRESULT AccessibleProgress::accSelect(long, VARIANT child)
{
    const HRESULT check = CheckCall(child);
    // DISP_E_MEMBERNOTFOUND means the object does not support this action; the default action and
    // both setters answer the same way.
    return FAILED(check) ? check : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleProgress::accLocation(long* left, long* top, long* width, long* height, VARIANT child)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    *left = *top = *width = *height = 0;
    const HRESULT check = CheckCall(child);
    if (FAILED(check))
        return check;
    // Width and height are differences of the mapped corners: (100,50,500,250) gives left 100, top
    // 50, width 400, height 200.
    const RECT screen = ClientOnScreen();
    *left = screen.left;
    *top = screen.top;
    *width = screen.right - screen.left;
    *height = screen.bottom - screen.top;
    return S_OK;
}

// The client area has no children, and a window without caption, menu or
// scroll bars shows nothing beside it: every direction ends nowhere. A
// reader moves on from the parent, the window's standard object.
HRESULT AccessibleProgress::accNavigate(long direction, VARIANT start, VARIANT* end)
{
    if (!end)
        return E_POINTER;
    SetEmpty(end);
    const HRESULT check = CheckCall(start);
    if (FAILED(check))
        return check;
    // Every defined direction returns S_FALSE with an empty end; any value outside that range is
    // E_INVALIDARG.
    return direction >= NAVDIR_UP && direction <= NAVDIR_LASTCHILD ? S_FALSE : E_INVALIDARG;
}

HRESULT AccessibleProgress::accHitTest(long x, long y, VARIANT* child)
{
    if (!child)
        return E_POINTER;
    SetEmpty(child);
    // There is no child variant to check here, so only the connection is tested.
    if (!Window())
        return CO_E_OBJNOTCONNECTED;
    const RECT screen = ClientOnScreen();
    // PtInRect excludes the right and bottom edges. With a client area of (100,50,500,250), the
    // point (500,100) misses and gets S_FALSE with VT_EMPTY.
    if (!::PtInRect(&screen, POINT{x, y}))
        return S_FALSE;
    SetInt(child, CHILDID_SELF);
    return S_OK;
}

HRESULT AccessibleProgress::accDoDefaultAction(VARIANT child)
{
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleProgress::put_accName(VARIANT child, BSTR)
{
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : DISP_E_MEMBERNOTFOUND;
}

HRESULT AccessibleProgress::put_accValue(VARIANT child, BSTR)
{
    const HRESULT check = CheckCall(child);
    return FAILED(check) ? check : DISP_E_MEMBERNOTFOUND;
}
