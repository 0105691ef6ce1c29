#pragma once
#include "oleacc_api.h"

class CCustomWindow;

// The window's client area as assistive technology sees it: a read-only
// progress bar named by the status message, whose value is the percentage
// that the bar shows ("80%"), located where the client area is on the
// screen, with the window's standard object as its parent.
//
// It is reference-counted on its own, because a screen reader may hold it
// after the window has gone. The window cuts the tie before its object is
// freed (Disconnect); from then on every call fails with
// CO_E_OBJNOTCONNECTED and nothing of the window is touched.
//
// COM interfaces have no virtual destructor: an object is deleted by its own
// Release, never through an interface pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The private destructor keeps anyone but Release from deleting it.
class AccessibleProgress final : public IAccessible {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
public:
    // A new object with one reference, the caller's.
    static AccessibleProgress* Create(CCustomWindow& window);
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: no type information; clients call the IAccessible methods.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* helpFile, VARIANT child, long* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

private:
    explicit AccessibleProgress(CCustomWindow& window) : m_window(&window) {}
    // Only Release deletes the object.
    ~AccessibleProgress() = default;

    // The window while it exists; null once it has gone.
    HWND Window() const;
    // What every call checks first: the window still exists and the call is
    // about the object itself (the client area has no children).
    HRESULT CheckCall(const VARIANT& child) const;
    // The client area in screen coordinates.
    RECT ClientOnScreen() const;

    LONG m_references = 1;
    CCustomWindow* m_window;
};
#pragma GCC diagnostic pop

// Whether a WM_GETOBJECT asks for the client area's object. The identifier
// is a 32-bit value; a 64-bit lParam may carry it sign-extended or not.
bool AsksForClientObject(LPARAM objectId);
