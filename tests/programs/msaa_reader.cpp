// A screen reader's view of the progress window, from another process, the
// way assistive technology reads it: through AccessibleObjectFromWindow,
// AccessibleObjectFromEvent and an out-of-context WinEvent hook. It writes
// what it read, one line a reading, to a file for the test to judge:
//   msaa_reader.exe read <process id> <output file> <count> <interval ms>
//       reads the window's client object count times, interval ms apart
//   msaa_reader.exe watch <process id> <output file> <ms>
//       hooks value-change events first and writes "watching" (the test may
//       start the process held and let it run then), counts the events of
//       the process's windows for ms milliseconds (or until the process
//       ends) and reads the object after each one
//   msaa_reader.exe hold <process id> <output file>
//       takes the object, reads it, writes "holding", waits until the window
//       is gone, then calls every method of the object it still holds
// Lines are tab-separated: a kind ("reading", "event", "holding", "after",
// "error") and key=value fields. A reading holds the name, role, value,
// state and location, with each call's HRESULT, the window's client area on
// the screen as the window manager gives it, and what the display shows of
// the bar: the pixels of the fill's colour and of the whole bar in the
// bar's fullest row. The exit code is 0 when the reader itself ran through.
#include "stand_in_support.h"
#include "support/process_window.h"

#include <oleacc.h>

#include <cwchar>
#include <deque>
#include <string>
#include <vector>

namespace {

std::wstring Hex(unsigned long value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", value);
    return text;
}

std::wstring Field(const wchar_t* key, const std::wstring& value)
{
    return std::wstring(L"\t") + key + L"=" + value;
}

std::wstring Field(const wchar_t* key, long value)
{
    return Field(key, std::to_wstring(value));
}

std::wstring Result(const wchar_t* key, HRESULT result)
{
    return Field(key, Hex(static_cast<unsigned long>(result)));
}

// Releases a COM reference when it goes.
template <class T>
class Ref {
public:
    Ref() = default;
    ~Ref()
    {
        if (m_p)
            m_p->Release();
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    void** out() { return reinterpret_cast<void**>(&m_p); }
    T** put() { return &m_p; }

private:
    T* m_p = nullptr;
};

VARIANT Self()
{
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

std::wstring TakeText(BSTR text)
{
    std::wstring value = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return value;
}

HWND FindWindowOf(DWORD processId)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (HWND window = FindProcessWindow(processId))
            return window;
        ::Sleep(20);
    }
    return nullptr;
}

// The colours of the bar as the window paints them without high contrast.
struct Rgb {
    int r, g, b;
};
constexpr Rgb kFill{33, 128, 253};
constexpr Rgb kTrack{65, 77, 102};
constexpr Rgb kBack{47, 55, 74};

int Distance(const Rgb& a, const Rgb& b)
{
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The pixels of a screen rectangle, top-down, as the display shows them
// (layered windows included).
std::vector<Rgb> ReadScreen(const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<Rgb> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        if (::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT)) {
            ::GdiFlush();
            const auto* words = static_cast<const DWORD*>(bits);
            for (int i = 0; i < width * height; ++i)
                pixels.push_back(Rgb{static_cast<int>(words[i] >> 16 & 0xFF), static_cast<int>(words[i] >> 8 & 0xFF),
                                     static_cast<int>(words[i] & 0xFF)});
        }
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return pixels;
}

// In the row with the most fill, the pixels nearer to the fill colour than
// to the track and the background, and those nearer to fill or track.
struct PaintedBar {
    long fill = 0;
    long bar = 0;
};

PaintedBar MeasureBar(const RECT& area)
{
    const std::vector<Rgb> pixels = ReadScreen(area);
    const long width = area.right - area.left;
    PaintedBar best;
    for (size_t row = 0; width > 0 && (row + 1) * static_cast<size_t>(width) <= pixels.size(); ++row) {
        PaintedBar counted;
        for (long x = 0; x < width; ++x) {
            const Rgb& p = pixels[row * static_cast<size_t>(width) + static_cast<size_t>(x)];
            const int toFill = Distance(p, kFill), toTrack = Distance(p, kTrack), toBack = Distance(p, kBack);
            if (toFill < toTrack && toFill < toBack)
                ++counted.fill;
            if (toFill < toBack || toTrack < toBack)
                ++counted.bar;
        }
        if (counted.fill > best.fill || (counted.fill == best.fill && counted.bar > best.bar))
            best = counted;
    }
    return best;
}

RECT ClientOnScreen(HWND window)
{
    RECT client{0, 0, 0, 0};
    ::GetClientRect(window, &client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

std::wstring RectText(const RECT& r)
{
    return std::to_wstring(r.left) + L"," + std::to_wstring(r.top) + L"," + std::to_wstring(r.right - r.left) + L"," +
           std::to_wstring(r.bottom - r.top);
}

// One reading of the object. The display reaches the screen a moment after
// the window has painted it (Wine hands it to the X server when the window's
// thread is idle), so the bar is read twice, a little apart, between two
// reads of the value, until both bars and both values agree: the painted bar
// then belongs to the value read.
std::wstring Read(IAccessible* object, HWND window)
{
    const VARIANT self = Self();
    BSTR name = nullptr;
    const HRESULT nameResult = object->get_accName(self, &name);
    VARIANT role;
    role.vt = VT_EMPTY;
    const HRESULT roleResult = object->get_accRole(self, &role);
    VARIANT state;
    state.vt = VT_EMPTY;
    const HRESULT stateResult = object->get_accState(self, &state);
    long left = 0, top = 0, width = 0, height = 0;
    const HRESULT locationResult = object->accLocation(&left, &top, &width, &height, self);

    HRESULT valueResult = E_FAIL;
    std::wstring value;
    PaintedBar painted;
    const RECT area{left, top, left + width, top + height};
    for (int attempt = 0; attempt < 20; ++attempt) {
        BSTR before = nullptr, after = nullptr;
        valueResult = object->get_accValue(self, &before);
        painted = MeasureBar(area);
        ::Sleep(15);
        const PaintedBar settled = MeasureBar(area);
        const HRESULT again = object->get_accValue(self, &after);
        value = TakeText(before);
        const bool sameBar = settled.fill == painted.fill && settled.bar == painted.bar;
        const bool agreed = FAILED(valueResult) || (SUCCEEDED(again) && TakeText(after) == value && sameBar);
        if (agreed)
            break;
    }

    return std::wstring(L"reading") + Result(L"nameResult", nameResult) + Field(L"name", TakeText(name)) +
           Result(L"roleResult", roleResult) + Field(L"role", role.vt == VT_I4 ? role.lVal : -1) +
           Result(L"valueResult", valueResult) + Field(L"value", value) + Result(L"stateResult", stateResult) +
           Field(L"state", state.vt == VT_I4 ? state.lVal : -1) + Result(L"locationResult", locationResult) +
           Field(L"location", std::to_wstring(left) + L"," + std::to_wstring(top) + L"," + std::to_wstring(width) +
                                  L"," + std::to_wstring(height)) +
           Field(L"client", RectText(ClientOnScreen(window))) + Field(L"fill", painted.fill) +
           Field(L"bar", painted.bar);
}

HRESULT ObjectOf(HWND window, Ref<IAccessible>& object)
{
    return ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, object.out());
}

// Waits for the time, handing out messages meanwhile (the reader's thread is
// a COM apartment, and hook events arrive as messages); false once the
// process has ended.
bool PumpFor(DWORD ms, HANDLE process)
{
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end)
            return true;
        const DWORD waited =
            ::MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        if (waited == WAIT_OBJECT_0)
            return false;
    }
}

// Gets the window's client object and writes one reading of it, or the error.
bool TakeAndRead(HWND window, const std::wstring& output, Ref<IAccessible>& object)
{
    const HRESULT found = ObjectOf(window, object);
    if (FAILED(found) || !object.get()) {
        stand_in::AppendLine(output, L"error" + Result(L"AccessibleObjectFromWindow", found));
        return false;
    }
    stand_in::AppendLine(output, Read(object.get(), window));
    return true;
}

int ReadMode(HWND window, HANDLE process, const std::wstring& output, int count, DWORD intervalMs)
{
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            PumpFor(intervalMs, process);
        Ref<IAccessible> object;
        if (!TakeAndRead(window, output, object))
            return 1;
    }
    return 0;
}

// What the hook saw, handled outside the callback: a call into the object
// hands out messages while it waits, and a callback that called the object
// would nest.
struct Event {
    HWND window;
    DWORD time;
};
struct Watch {
    DWORD processId;
    std::deque<Event> pending;
    long events = 0;
};
Watch* g_watch = nullptr;

void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD, DWORD time)
{
    if (!g_watch || event != EVENT_OBJECT_VALUECHANGE || objectId != OBJID_CLIENT || childId != CHILDID_SELF)
        return;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == g_watch->processId)
        g_watch->pending.push_back(Event{window, time});
}

int WatchMode(DWORD processId, HANDLE process, const std::wstring& output, DWORD ms)
{
    Watch watch{processId, {}, 0};
    g_watch = &watch;
    // All processes: a hook limited to one process gets no events under Wine 8.
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &OnEvent, 0, 0,
                                           WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        stand_in::AppendLine(output, L"error\thook=none");
        return 1;
    }
    stand_in::AppendLine(output, L"watching");
    const ULONGLONG end = ::GetTickCount64() + ms;
    bool running = true;
    while (running) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= end)
            break;
        running = PumpFor(static_cast<DWORD>(end - now < 20 ? end - now : 20), process);
        while (!watch.pending.empty()) {
            const Event event = watch.pending.front();
            watch.pending.pop_front();
            ++watch.events;
            Ref<IAccessible> object;
            VARIANT child;
            child.vt = VT_EMPTY;
            const HRESULT found = ::AccessibleObjectFromEvent(event.window, static_cast<DWORD>(OBJID_CLIENT),
                                                              CHILDID_SELF, object.put(), &child);
            std::wstring line = L"event" + Field(L"n", watch.events) + Field(L"time", static_cast<long>(event.time)) +
                                Result(L"fromEvent", found);
            if (SUCCEEDED(found) && object.get())
                line += L"\t" + Read(object.get(), event.window);
            stand_in::AppendLine(output, line);
        }
    }
    ::UnhookWinEvent(hook);
    g_watch = nullptr;
    stand_in::AppendLine(output, L"watched" + Field(L"events", watch.events) + Field(L"ended", running ? 0 : 1));
    return 0;
}

// Every method of the object, after its window has gone.
void CallEverything(IAccessible* object, const std::wstring& output)
{
    const VARIANT self = Self();
    auto record = [&output](const wchar_t* method, HRESULT result) {
        stand_in::AppendLine(output, L"after" + Field(L"method", method) + Result(L"result", result));
    };
    BSTR text = nullptr;
    VARIANT variant;
    variant.vt = VT_EMPTY;
    long a = 0, b = 0, c = 0, d = 0;
    IDispatch* dispatch = nullptr;
    UINT count = 0;
    record(L"get_accName", object->get_accName(self, &text));
    ::SysFreeString(text);
    text = nullptr;
    record(L"get_accValue", object->get_accValue(self, &text));
    ::SysFreeString(text);
    text = nullptr;
    record(L"get_accRole", object->get_accRole(self, &variant));
    record(L"get_accState", object->get_accState(self, &variant));
    record(L"accLocation", object->accLocation(&a, &b, &c, &d, self));
    record(L"get_accParent", object->get_accParent(&dispatch));
    if (dispatch)
        dispatch->Release();
    record(L"get_accChildCount", object->get_accChildCount(&a));
    record(L"accNavigate", object->accNavigate(NAVDIR_FIRSTCHILD, self, &variant));
    record(L"accHitTest", object->accHitTest(0, 0, &variant));
    record(L"get_accDescription", object->get_accDescription(self, &text));
    ::SysFreeString(text);
    record(L"get_accFocus", object->get_accFocus(&variant));
    record(L"GetTypeInfoCount", object->GetTypeInfoCount(&count));
}

int HoldMode(HWND window, HANDLE process, const std::wstring& output)
{
    Ref<IAccessible> object;
    if (!TakeAndRead(window, output, object))
        return 1;
    stand_in::AppendLine(output, L"holding");
    for (int waited = 0; ::IsWindow(window) && waited < 1000; ++waited)
        PumpFor(20, process);
    stand_in::AppendLine(output, L"gone" + Field(L"window", ::IsWindow(window) ? 0 : 1));
    CallEverything(object.get(), output);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
        return 2;
    const std::wstring mode = argv[1];
    const DWORD processId = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
    const std::wstring output = argv[3];
    if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 3;
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
    const bool watching = mode == L"watch" && argc >= 5;
    HWND window = process && !watching ? FindWindowOf(processId) : nullptr;
    int result = 4;
    if (watching && process) {
        result = WatchMode(processId, process, output, static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
    } else if (!window) {
        stand_in::AppendLine(output, L"error\twindow=none");
    } else if (mode == L"read" && argc >= 6) {
        result = ReadMode(window, process, output, std::wcstol(argv[4], nullptr, 10),
                          static_cast<DWORD>(std::wcstoul(argv[5], nullptr, 10)));
    } else if (mode == L"hold") {
        result = HoldMode(window, process, output);
    }
    if (process)
        ::CloseHandle(process);
    ::CoUninitialize();
    return result;
}
