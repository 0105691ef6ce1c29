#include "oleacc_api.h"

#include "system_library.h"

namespace {

// Stand-ins for functions that could not be loaded: each fails as its real
// counterpart fails, so callers need no second check.
HRESULT WINAPI NoCoInitializeEx(LPVOID, DWORD)
{
    return E_NOTIMPL;
}
HRESULT WINAPI NoCoDisconnectObject(LPUNKNOWN, DWORD)
{
    return E_NOTIMPL;
}
BSTR WINAPI NoSysAllocString(const OLECHAR*)
{
    return nullptr;
}
LRESULT WINAPI NoLresultFromObject(REFIID, WPARAM, LPUNKNOWN)
{
    return E_NOTIMPL;
}
HRESULT WINAPI NoCreateStdAccessibleObject(HWND, LONG, REFIID, void** object)
{
    if (object)
        *object = nullptr;
    return E_NOTIMPL;
}

template <class Fn>
void Resolve(HMODULE module, const char* name, Fn fallback, Fn& slot)
{
    FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
    slot = proc ? reinterpret_cast<Fn>(reinterpret_cast<void*>(proc)) : fallback;
}

OleaccApi LoadOleacc()
{
    // Kept loaded for the life of the process: objects handed out to other
    // processes live in these DLLs' machinery until the process ends.
    HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
    HMODULE oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    OleaccApi api{};
    Resolve(ole32, "CoInitializeEx", &NoCoInitializeEx, api.CoInitializeEx);
    Resolve(ole32, "CoDisconnectObject", &NoCoDisconnectObject, api.CoDisconnectObject);
    Resolve(oleaut32, "SysAllocString", &NoSysAllocString, api.SysAllocString);
    Resolve(oleacc, "LresultFromObject", &NoLresultFromObject, api.LresultFromObject);
    Resolve(oleacc, "CreateStdAccessibleObject", &NoCreateStdAccessibleObject, api.CreateStdAccessibleObject);
    return api;
}

}  // namespace

const OleaccApi& Oleacc()
{
    static const OleaccApi api = LoadOleacc();
    return api;
}

bool JoinComApartment()
{
    // The program has one thread; a failed attempt is tried again on the
    // next request.
    static bool joined = false;
    if (!joined) {
        const HRESULT result = Oleacc().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE: the thread was in a single-threaded apartment already. A
        // thread of the multithreaded apartment would have the object called
        // on other threads, which its window cannot allow.
        joined = result == S_OK || result == S_FALSE;
    }
    return joined;
}
