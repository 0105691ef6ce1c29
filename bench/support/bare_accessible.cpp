/*
 * Makes a window answer screen-reader requests for its client area with one fixed IAccessible
 * object instead of passing them on. AnswerScreenReadersWithBareObject swaps the window procedure
 * for Answer and keeps the old one in g_original. Answer catches WM_GETOBJECT for OBJID_CLIENT,
 * starts COM once, creates the single BareObject on first use and hands it out through
 * LresultFromObject. Every other message goes to the saved procedure. BareObject reports zero type
 * infos and a fixed value, and returns E_NOTIMPL for every other property and action.
 */
#include "bare_accessible.h"

#include <oleacc.h>

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"  // deleted by its own Release only
// The reference count starts at 1, the reference held through g_object. Nothing shown releases
// that one, so once made the object lives until the process ends.
class BareObject final : public IAccessible {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        // IUnknown and IDispatch are answered with the same IAccessible pointer, which works
        // because IAccessible derives from IDispatch. Any other interface gets a null pointer and
        // E_NOINTERFACE.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The decremented count is kept in a local because after delete this the member can no
        // longer be read, so the return value must come from left.
        const LONG left = --m_references;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    // A count of zero tells a dispatch caller that there is no type information to ask GetTypeInfo
    // for.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR*) override { return E_NOTIMPL; }
    // The one property with content: every child id, CHILDID_SELF included, reads the same fixed
    // text, and the caller owns the returned BSTR.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override
    {
        *value = ::SysAllocString(L"80%");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, long*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(long*, long*, long*, long*, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accHitTest(long, long, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // With a private destructor the object cannot live on the stack or be deleted from outside; it
    // goes only through Release.
    ~BareObject() = default;
    LONG m_references = 1;
};
#pragma GCC diagnostic pop

// The procedure that was in place before subclassing; Answer forwards every message it does not
// answer itself to this one.
WNDPROC g_original = nullptr;
BareObject* g_object = nullptr;

LRESULT CALLBACK Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is cut to its low 32 bits and read as a signed LONG, so the comparison with the
    // negative OBJID_CLIENT holds whether the upper half of a 64-bit lParam is zero or
    // sign-filled.
    if (message == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lParam)) == OBJID_CLIENT) {
        // The static is set on the first client-area request only, so COM is started once, on the
        // thread that owns the window. A failure is remembered, and later requests then fall
        // through to the original procedure.
        static const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        if (com) {
            if (!g_object)
                g_object = new BareObject;  // kept for the life of the process
            // wParam is passed on unchanged, as LresultFromObject needs the value that came with
            // the request. g_object keeps its own initial reference.
            return ::LresultFromObject(IID_IAccessible, wParam, g_object);
        }
    }
    return ::CallWindowProcW(g_original, window, message, wParam, lParam);
}

}  // namespace

void AnswerScreenReadersWithBareObject(HWND window)
{
    // The previous procedure returned by the swap becomes g_original; it holds a single procedure,
    // so one subclassed window is served at a time.
    g_original =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Answer)));
}
