// ClassicSwitchFieldCheck.exe: plays the switch's cases on a real Windows
// machine with stand-ins that it carries inside, runs the real
// ClassicSwitch.exe beside it, and prints a verdict per case with the
// evidence from the run's log and from what it saw. Exit code 0 only when
// every case that ran passed; 1 when one failed; 2 when it could not start.
#include "field_check_rules.h"
#include "stand_in_ids.h"
#include "installer_check.h"
#include "installer_trust.h"
#include "scoped_handle.h"
#include "system_error_text.h"

#include <windows.h>

#include <bcrypt.h>
#include <oleacc.h>
#include <shlobj.h>
#include <softpub.h>
#include <tlhelp32.h>
#include <wintrust.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

using namespace field_check;

namespace {

// --- output -----------------------------------------------------------------

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // The first call only measures. A size of 0 or less, meaning failure, leaves the result empty
    // instead of sizing a string with a negative count.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0], size, nullptr,
                              nullptr);
    return utf8;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return std::wstring();
    // Same two-pass conversion as Utf8, in the other direction; a failed measurement gives empty
    // text.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], length);
    return wide;
}

// Everything printed goes to the console (as text the console shows,
// Chinese included) or, redirected, to the output as UTF-8; the report's
// lines are also kept for its file.
class Output {
public:
    // Say only prints. Report also keeps the line in m_report with CRLF endings for the report
    // file, while the screen gets a plain newline.
    void Say(const std::wstring& line) { Write(line + L"\n"); }
    void Report(const std::wstring& line)
    {
        m_report += line + L"\r\n";
        Say(line);
    }
    const std::wstring& ReportText() const { return m_report; }

private:
    void Write(const std::wstring& text)
    {
        HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD mode = 0, written = 0;
        // GetConsoleMode succeeds only on a real console handle, where WriteConsoleW takes the
        // UTF-16 text directly. When output is redirected to a file or pipe, the same text is
        // written as UTF-8 bytes.
        if (::GetConsoleMode(out, &mode)) {
            ::WriteConsoleW(out, text.c_str(), static_cast<DWORD>(text.size()), &written, nullptr);
            return;
        }
        const std::string bytes = Utf8(text);
        ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

    std::wstring m_report;
};

Output g_out;

std::wstring Hex(unsigned long value)
{
    wchar_t text[16];
    // Ten characters plus the NUL fit the 16-wide buffer; 255 prints as 0x000000FF.
    std::swprintf(text, 16, L"0x%08lX", value);
    return text;
}

// --- files --------------------------------------------------------------------

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    // Sharing both read and write lets a file that another process still has open for writing be
    // read.
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!file.Valid())
        return false;
    bytes.clear();
    char buffer[65536];
    DWORD read = 0;
    // Reads in 64 KB chunks until ReadFile fails or returns zero bytes at end of file. A read
    // error after some data still returns true with what was read so far.
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    return true;
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS replaces any existing file. Success needs every byte written in the one call.
    ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file.Valid() && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

std::wstring ReadText(const std::wstring& path)
{
    std::string bytes;
    // A missing or unreadable file reads as empty text, which callers treat like a file with no
    // lines.
    return ReadFileBytes(path, bytes) ? Wide(bytes) : std::wstring();
}

// Splits on LF only and drops empty lines; a CR before an LF stays at the end of its line. For
// example, a, LF, LF, b gives the two lines a and b.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Removes the folder and everything in it, without following links: a link
// is removed, never what it leads to. Folders are listed one after another
// and removed deepest first.
void DeleteTree(const std::wstring& root)
{
    // folders grows while it is walked, so it ends in breadth-first order with parents before
    // children. Removing in reverse order then empties each folder's subfolders before the folder
    // itself.
    std::vector<std::wstring> folders{root};
    for (size_t next = 0; next < folders.size(); ++next) {
        const std::wstring folder = folders[next];
        WIN32_FIND_DATAW found;
        HANDLE listing = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (listing == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder;
            path += L'\\';
            path += name;
            // A real subfolder is queued to be walked. A directory that is a reparse point is
            // removed as an entry of its own, so its target is never listed.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                folders.push_back(path);
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                ::RemoveDirectoryW(path.c_str());
            } else {
                ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(listing, &found));
        ::FindClose(listing);
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        ::RemoveDirectoryW(folder->c_str());
}

std::wstring FolderOf(const std::wstring& path)
{
    // Everything before the last backslash. A path with none comes back whole, because npos makes
    // substr take the entire string.
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring OwnPath()
{
    // 32768 characters covers the longest path the system allows, and the string is cut to the
    // length the call reports.
    std::wstring path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

// A stand-in carried as a resource, written out as a program of its own.
bool ExtractStandIn(int id, const std::wstring& path)
{
    // The null module means this executable's own resources. LockResource points into the loaded
    // image and needs no freeing.
    HRSRC resource = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = resource ? ::LoadResource(nullptr, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return false;
    ::SHCreateDirectoryExW(nullptr, FolderOf(path).c_str(), nullptr);
    return WriteFileBytes(path, std::string(static_cast<const char*>(bytes), ::SizeofResource(nullptr, resource)));
}

// --- facts about this machine ---------------------------------------------------

struct MachineFacts {
    std::wstring windows;
    std::wstring architecture;
    std::wstring wineVersion;
    ElevationFacts elevation;
    // Horizontal logical DPI of the screen; 96 stays when no screen DC could be had.
    int dpi = 96;
    int screenWidth = 0;
    int screenHeight = 0;
};

std::wstring WineVersion()
{
    using WineGetVersionFn = const char*(CDECL*)();
    // wine_get_version is an export of Wine's ntdll. When it is found the check runs under Wine;
    // otherwise the version is empty.
    auto getVersion = reinterpret_cast<WineGetVersionFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    return getVersion ? Wide(getVersion()) : std::wstring();
}

DWORD PolicyValue(const wchar_t* name, DWORD fallback)
{
    HKEY key = nullptr;
    // KEY_WOW64_64KEY reads the 64-bit registry view even from a 32-bit build, so both builds see
    // the same policy.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD value = 0, size = sizeof value, type = 0;
    const LONG status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    // A value that is missing, of another type, or under a key that cannot be opened gives the
    // caller's fallback.
    return status == ERROR_SUCCESS && type == REG_DWORD ? value : fallback;
}

MachineFacts ReadMachineFacts()
{
    MachineFacts facts;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion is reached through GetProcAddress and reports the real version whatever the
    // process's compatibility manifest says. If it is absent, the version stays all zeros.
    if (auto getVersion = reinterpret_cast<RtlGetVersionFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"))))
        getVersion(&version);
    facts.windows = std::to_wstring(version.dwMajorVersion) + L"." + std::to_wstring(version.dwMinorVersion) + L"." +
                    std::to_wstring(version.dwBuildNumber);
    if (version.szCSDVersion[0])
        facts.windows += std::wstring(L" ") + version.szCSDVersion;

    SYSTEM_INFO system{};
    ::GetNativeSystemInfo(&system);
    // GetNativeSystemInfo gives the machine's architecture even to a 32-bit check under WOW64,
    // while sizeof(void*) gives the check's own width. A 32-bit build on 64-bit Windows reads "x64
    // Windows, this check 32-bit".
    const wchar_t* machine = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? L"x64"
                             : system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? L"x86"
                             : system.wProcessorArchitecture == 12                           ? L"ARM64"
                                                                                             : L"other";
    facts.architecture =
        std::wstring(machine) + L" Windows, this check " + std::to_wstring(sizeof(void*) * 8) + L"-bit";
    facts.wineVersion = WineVersion();
    // NoPromptReason is handed only the elevation facts, so the Wine version is copied into them.
    facts.elevation.wineVersion = facts.wineVersion;

    HANDLE rawToken = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        ScopedHandle token(rawToken);
        TOKEN_ELEVATION elevation{};
        TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
        DWORD size = 0;
        // Each query fills its part only when it succeeds; otherwise elevated and limitedAdmin
        // keep their defaults.
        if (::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size))
            facts.elevation.elevated = elevation.TokenIsElevated != 0;
        if (::GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size))
            facts.elevation.limitedAdmin = type == TokenElevationTypeLimited;
    }
    // A missing policy value reads as the fallback given here, not as zero.
    facts.elevation.uacEnabled = PolicyValue(L"EnableLUA", 1) != 0;
    facts.elevation.consentPromptBehaviorAdmin = PolicyValue(L"ConsentPromptBehaviorAdmin", 5);

    HDC screen = ::GetDC(nullptr);
    if (screen) {
        facts.dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
    }
    facts.screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    facts.screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    return facts;
}

std::wstring FileVersion(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return L"no version resource";
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data()) ||
        !::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info)
        return L"unreadable version resource";
    // The four parts come from two 32-bit fields, high word first: 0x00010002 and 0x00030004 give
    // 1.2.3.4.
    return std::to_wstring(HIWORD(info->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(info->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(info->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(info->dwFileVersionLS));
}

std::wstring Sha256(const std::wstring& path)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return L"unreadable: error " + std::to_wstring(::GetLastError());
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32];
    // Each step runs only if every earlier one succeeded. The handles are released whichever step
    // failed, and the hex text is built only on full success: 32 bytes, 64 lowercase hex digits.
    bool ok = BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    ok = ok && BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0));
    ok = ok && BCRYPT_SUCCESS(
                   ::BCryptHashData(hash, reinterpret_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0));
    ok = ok && BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest, sizeof digest, 0));
    if (hash)
        ::BCryptDestroyHash(hash);
    if (algorithm)
        ::BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok)
        return L"cannot be hashed";
    std::wstring text;
    for (unsigned char byte : digest) {
        wchar_t pair[3];
        // Three characters: two hex digits and the NUL that swprintf writes.
        std::swprintf(pair, 3, L"%02x", byte);
        text += pair;
    }
    return text;
}

// --- processes ------------------------------------------------------------------

std::wstring Quoted(const std::wstring& value)
{
    // Values here never end in a backslash nor hold a quote.
    return L"\"" + value + L"\"";
}

HANDLE StartProgram(const std::wstring& path, const std::wstring& arguments, DWORD& processId)
{
    // The path is quoted as the first word of the command line, and the program's own folder
    // becomes its working folder. The caller owns the returned process handle; processId is set
    // only on success.
    std::wstring commandLine = Quoted(path) + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, FolderOf(path).c_str(),
                          &startup, &info))
        return nullptr;
    ::CloseHandle(info.hThread);
    processId = info.dwProcessId;
    return info.hProcess;
}

// Ends every process whose file lies under folder (the stand-ins), and waits
// up to waitMs for those it may not end (an elevated installer) to end.
void EndProcessesUnder(const std::wstring& folder, DWORD waitMs)
{
    // Each pass takes a new snapshot. A process counts as left only if its image is under folder
    // and it could not be terminated. Passes repeat every 200 ms until none is left or the
    // deadline passes.
    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    for (;;) {
        bool left = false;
        ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = snapshot.Valid() && ::Process32FirstW(snapshot.Get(), &entry); more;
             more = ::Process32NextW(snapshot.Get(), &entry)) {
            // Full rights are tried first. A process that refuses them, such as an elevated one,
            // may still grant limited query rights, which are enough to read its image path and
            // know it lies under folder.
            ScopedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                               FALSE, entry.th32ProcessID));
            HANDLE query = process.Valid() ? process.Get() : nullptr;
            ScopedHandle limited(query ? nullptr
                                       : ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
            if (!query)
                query = limited.Get();
            if (!query)
                continue;
            wchar_t image[MAX_PATH * 2];
            DWORD length = MAX_PATH * 2;
            if (!::QueryFullProcessImageNameW(query, 0, image, &length))
                continue;
            const std::wstring path(image, length);
            if (::CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                       static_cast<int>(folder.size()), TRUE) != CSTR_EQUAL)
                continue;
            // A terminated process is waited for up to 2 s so that it has let go of its files
            // before the records are read.
            if (process.Valid() && ::TerminateProcess(process.Get(), 1))
                ::WaitForSingleObject(process.Get(), 2000);
            else
                left = true;
        }
        if (!left || ::GetTickCount64() >= deadline)
            return;
        ::Sleep(200);
    }
}

// --- a screen reader's view ------------------------------------------------------

// What one reading got; each part only when its call succeeded (a window
// that is closing answers some calls and not others).
struct Readings {
    bool read = false;
    // The failing HRESULT of the request or of getting the object; it stays S_OK once an object
    // was had.
    HRESULT result = S_OK;
    bool hasName = false, hasRole = false, hasValue = false;
    std::wstring name;
    long role = 0;
    std::wstring value;
};

std::wstring TakeText(BSTR text)
{
    // Copies by SysStringLen so embedded NULs are kept, then frees the BSTR. A null BSTR gives
    // empty text.
    std::wstring value = text ? std::wstring(text, ::SysStringLen(text)) : std::wstring();
    ::SysFreeString(text);
    return value;
}

Readings ReadAccessible(HWND window)
{
    Readings readings;
    IAccessible* object = nullptr;
    // WM_GETOBJECT with a time limit, as a screen reader asks: a window that
    // stopped answering (or a process that is going) must not hold the check.
    DWORD_PTR answer = 0;
    if (!::SendMessageTimeoutW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &answer)) {
        // A timeout may leave no last error; that case is reported as ERROR_TIMEOUT.
        readings.result = HRESULT_FROM_WIN32(::GetLastError() ? ::GetLastError() : ERROR_TIMEOUT);
        return readings;
    }
    // A nonzero answer is the window's own object. It is taken back with ObjectFromLresult, using
    // wParam 0 to match the 0 that was sent.
    if (answer)
        readings.result =
            ::ObjectFromLresult(static_cast<LRESULT>(answer), IID_IAccessible, 0, reinterpret_cast<void**>(&object));
    else  // no object of its own: the system's standard one
        readings.result = ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                       reinterpret_cast<void**>(&object));
    if (FAILED(readings.result) || !object)
        return readings;
    readings.read = true;
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    // CHILDID_SELF asks about the object itself rather than one of its children.
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    // Only S_OK counts. S_FALSE or an error leaves the part marked absent even if text came back.
    readings.hasName = object->get_accName(self, &text) == S_OK;
    readings.name = TakeText(text);
    text = nullptr;
    readings.hasValue = object->get_accValue(self, &text) == S_OK;
    readings.value = TakeText(text);
    VARIANT role;
    ::VariantInit(&role);
    // A role given in any form other than a 32-bit integer, a string for instance, is treated as
    // absent.
    readings.hasRole = object->get_accRole(self, &role) == S_OK && role.vt == VT_I4;
    if (readings.hasRole)
        readings.role = role.lVal;
    ::VariantClear(&role);
    // The single reference obtained from ObjectFromLresult or AccessibleObjectFromWindow is
    // released here.
    object->Release();
    return readings;
}

// A reading on a thread of its own: under Wine, a call into a process that
// ends during the call was seen to stay unanswered for good. The check waits
// up to waitMs for the reading; a reading that does not come back is given
// up, and its thread and memory are left to the process's end.
struct AccessibleRead {
    HWND window;
    Readings readings;
};

DWORD WINAPI AccessibleReadThread(void* parameter)
{
    auto* read = static_cast<AccessibleRead*>(parameter);
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    read->readings = ReadAccessible(read->window);
    ::CoUninitialize();
    return 0;
}

bool ReadAccessibleWithin(HWND window, DWORD waitMs, Readings& readings)
{
    // The struct lives on the heap so that a thread left running still has a valid place to write
    // after this function returns.
    auto read = std::make_unique<AccessibleRead>(AccessibleRead{window, Readings{}});
    ScopedHandle thread(::CreateThread(nullptr, 0, &AccessibleReadThread, read.get(), 0, nullptr));
    if (!thread.Valid())
        return false;
    // A thread that has not ended within waitMs is neither stopped nor waited for further. Closing
    // its handle does not end it.
    if (::WaitForSingleObject(thread.Get(), waitMs) != WAIT_OBJECT_0) {
        read.release();  // still in use by the thread that did not come back
        return false;
    }
    // Copied only after the thread has ended, so no write from it can race the copy.
    readings = read->readings;
    return true;
}

// Value-change events of the switch's window, heard out of context (process
// 0: Wine drops a hook with a process filter and WINEVENT_SKIPOWNPROCESS).
DWORD g_watchedProcess = 0;
// Points at the current run's event list only while RunSwitch's loop runs. It is null otherwise,
// so events outside a run are dropped.
std::vector<ValueEvent>* g_events = nullptr;

// Out-of-context events come through this thread's message queue, so the callback runs only while
// RunSwitch pumps messages. Each event records only its time; a later reading fills in its value.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG, DWORD, DWORD)
{
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (g_events && owner == g_watchedProcess && object == OBJID_CLIENT)
        g_events->push_back(ValueEvent{::GetTickCount64(), std::wstring()});
}

class WinEventHook {
public:
    // Only EVENT_OBJECT_VALUECHANGE is hooked, from every process and thread; OnWinEvent filters
    // for the switch's process and client object.
    WinEventHook()
        : m_hook(::SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, nullptr, &OnWinEvent, 0, 0,
                                   WINEVENT_OUTOFCONTEXT))
    {}
    ~WinEventHook()
    {
        if (m_hook)
            ::UnhookWinEvent(m_hook);
    }
    WinEventHook(const WinEventHook&) = delete;
    WinEventHook& operator=(const WinEventHook&) = delete;

private:
    HWINEVENTHOOK m_hook;
};

struct WindowSearch {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param)
{
    // EnumWindows hands back the pointer it was given.
    auto* search = reinterpret_cast<WindowSearch*>(param);  // NOLINT(performance-no-int-to-ptr)
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    // Returning FALSE stops the enumeration at the first visible top-level window of the process;
    // TRUE goes on to the next.
    if (owner != search->processId || !::IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

// Null while the process has no visible top-level window yet, or no longer has one.
HWND FindProcessWindow(DWORD processId)
{
    WindowSearch search{processId, nullptr};
    ::EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// --- one switch --------------------------------------------------------------------

constexpr wchar_t kMiniName[] = L"FieldCheckMini.exe";
constexpr wchar_t kGalleryName[] = L"FieldCheckGallery.exe";
constexpr wchar_t kInstallerName[] = L"FieldCheck Setup.exe";

struct SwitchPlan {
    std::wstring label;
    bool elevatingInstaller = false;
    unsigned stayMs = 2000;
    int exitCode = 0;
    DWORD holdMs = 0;  // the field check holds the installer open for writing this long from before the start
};

struct SwitchRun {
    bool started = false;
    bool ended = false;
    DWORD exitCode = 0;
    std::wstring logPath;
    std::vector<LogEntry> log;
    InstallerRecord installer;
    std::vector<std::wstring> miniStarts;
    std::vector<std::wstring> classicStarts;
    // Tick at which the held installer was let go; 0 when it was not held.
    unsigned long long releaseTick = 0;
    // Tick of the first sample that found the window; 0 if no window appeared.
    unsigned long long windowTick = 0;
    Placement placement;
    ReaderView reader;
    std::vector<LifeSample> samples;
    std::vector<ValueEvent> events;
};

struct Scene {
    std::wstring program;  // ClassicSwitch.exe
    std::wstring root;     // the field check's temporary folder
    MachineFacts facts;
    // Counts runs so that each gets a folder of its own: run1, run2 and so on.
    int runs = 0;
};

std::wstring SettingsFilePath()
{
    wchar_t documents[MAX_PATH];
    // Empty when the documents folder cannot be found, which turns off the settings backup in
    // RunSwitch.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
        return std::wstring();
    return std::wstring(documents) + L"\\Ovrillo\\TempFile_S.ini";
}

std::wstring FindRunLog(DWORD processId)
{
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    // The log is looked for in a subfolder of the temp folder, by a name that ends in
    // -<processId>.log, and the first match is taken. No temp path, or one too long, gives empty.
    if (length == 0 || length > MAX_PATH)
        return std::wstring();
    const std::wstring folder = std::wstring(temp, length) + L"ClassicSwitch\\";
    WIN32_FIND_DATAW found;
    HANDLE listing =
        ::FindFirstFileW((folder + L"ClassicSwitch-*-" + std::to_wstring(processId) + L".log").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE)
        return std::wstring();
    ::FindClose(listing);
    return folder + found.cFileName;
}

SwitchRun RunSwitch(Scene& scene, const SwitchPlan& plan)
{
    SwitchRun run;
    // Each run gets a fresh folder under the scene's root, so files left by earlier runs are not
    // mixed in.
    const std::wstring folder = scene.root + L"\\run" + std::to_wstring(++scene.runs);
    const std::wstring downloads = folder + L"\\Downloads";
    const std::wstring installer = downloads + L"\\" + kInstallerName;
    const std::wstring installFolder = folder + L"\\Korvane";
    const std::wstring mini = folder + L"\\Running\\" + kMiniName;
    const std::wstring gallery = folder + L"\\Running\\" + kGalleryName;
    if (!ExtractStandIn(plan.elevatingInstaller ? kStandInInstallerAdmin : kStandInInstallerPlain, installer) ||
        !ExtractStandIn(kStandInEdition, downloads + L"\\classic_payload.exe") ||
        !ExtractStandIn(kStandInEdition, mini) || !ExtractStandIn(kStandInEdition, gallery) ||
        !WriteFileBytes(downloads + L"\\installer.conf",
                        std::to_string(plan.stayMs) + " " + std::to_string(plan.exitCode) + "\n")) {
        g_out.Say(L"  cannot place the stand-ins in " + folder + L": error " + std::to_wstring(::GetLastError()));
        return run;
    }

    // The switch removes the product's settings file: a real one on this
    // machine is put back afterwards.
    const std::wstring settings = SettingsFilePath();
    std::string settingsBytes;
    // Read before the switch starts. hadSettings is false for a missing file, so no file is
    // created afterwards where there was none.
    const bool hadSettings = !settings.empty() && ReadFileBytes(settings, settingsBytes);

    DWORD ignoredId = 0;
    ScopedHandle miniProcess(StartProgram(mini, L"", ignoredId));
    ScopedHandle galleryProcess(StartProgram(gallery, L"", ignoredId));
    for (int wait = 0; wait < 50 && Lines(ReadText(mini + L".starts")).empty(); ++wait)
        ::Sleep(100);

    std::unique_ptr<ScopedHandle> hold;
    if (plan.holdMs) {
        // Opened for writing with no sharing, so other opens of the installer fail until hold is
        // reset.
        hold = std::make_unique<ScopedHandle>(
            ::CreateFileW(installer.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (!hold->Valid())
            g_out.Say(L"  cannot hold the installer: error " + std::to_wstring(::GetLastError()));
    }

    // --Scale comes from the screen's DPI through ScaleArgument, the same value the report header
    // shows.
    const std::wstring arguments = L"--TempDir " + Quoted(downloads) + L" --AppName " + Quoted(kInstallerName) +
                                   L" --MiniName " + Quoted(kMiniName) + L" --GalleryName " + Quoted(kGalleryName) +
                                   L" --LocalPath " + Quoted(installFolder) + L" --Scale " +
                                   ScaleArgument(scene.facts.dpi);
    // g_events is set and the hook installed before the switch starts, so no value change of its
    // window is missed. g_watchedProcess becomes known only once the switch is running.
    g_events = &run.events;
    WinEventHook hook;
    DWORD processId = 0;
    const ULONGLONG startTick = ::GetTickCount64();
    ScopedHandle process(StartProgram(scene.program, arguments, processId));
    g_watchedProcess = processId;
    run.started = process.Valid();
    if (!run.started)
        g_out.Say(L"  cannot start " + scene.program + L": error " + std::to_wstring(::GetLastError()));
    // holdUntil counts from just before the start, so the installer is held for holdMs from before
    // the switch can reach it.
    const ULONGLONG holdUntil = startTick + plan.holdMs;
    ULONGLONG nextSample = 0;
    // The switch ends itself within three minutes; a person answering a
    // prompt is given that long too.
    const ULONGLONG deadline = startTick + 200000;
    bool readerGaveUp = false;  // a reading did not come back: no more are tried
    while (run.started) {
        HANDLE waitFor[] = {process.Get()};
        ::MsgWaitForMultipleObjects(1, waitFor, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&message);
        const ULONGLONG now = ::GetTickCount64();
        if (hold && now >= holdUntil) {
            hold.reset();
            run.releaseTick = ::GetTickCount64();
        }
        // The end is checked after pumping, so events delivered up to the end are kept.
        if (::WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        if (now >= deadline)
            break;
        // At most one sample per 100 ms. The loop turns faster only to pump messages and to
        // release the hold on time.
        if (now < nextSample)
            continue;
        nextSample = now + 100;
        HWND window = FindProcessWindow(processId);
        if (!window)
            continue;
        if (!run.windowTick)
            run.windowTick = now;
        RECT rect{};
        if (::GetWindowRect(window, &rect))
            run.placement = Placement{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        // A window whose thread waits out an elevation prompt stays silent
        // for seconds; a busy machine can delay an answer by a fraction of one.
        DWORD_PTR ignored = 0;
        const ULONGLONG asked = ::GetTickCount64();
        // WM_NULL with a 1 s limit tells whether the window's thread answers. The sample is kept
        // with its time whether or not the window answered.
        const bool answered =
            ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &ignored) != 0;
        run.samples.push_back(LifeSample{asked, answered, static_cast<unsigned long>(::GetTickCount64() - asked)});
        if (!answered)
            continue;
        // After one reading has hung, no more threads are started, so each run leaves at most one
        // stray thread.
        if (readerGaveUp)
            continue;
        Readings readings;
        if (!ReadAccessibleWithin(window, 2000, readings)) {
            readerGaveUp = true;
            continue;
        }
        // The failure result is recorded only until some reading has succeeded.
        if (!readings.read) {
            if (!run.reader.read)
                run.reader.readResult = readings.result;
            continue;
        }
        // The first answer of each kind counts: the window's last moments
        // may answer no longer.
        if (readings.hasName && !run.reader.read)
            run.reader.name = readings.name;
        if (readings.hasRole && !run.reader.read)
            run.reader.role = readings.role;
        // The view counts as read once a reading has had both name and role. Name and role are
        // taken only until then.
        run.reader.read = run.reader.read || (readings.hasName && readings.hasRole);
        if (!readings.hasValue)
            continue;
        // Consecutive repeats are collapsed so that values lists each change: 60%, 60%, 61%
        // becomes 60%, 61%.
        if (run.reader.values.empty() || run.reader.values.back() != readings.value)
            run.reader.values.push_back(readings.value);
        // Events heard since the last reading get this reading's value. An event keeps the first
        // value it was given.
        for (ValueEvent& event : run.events) {
            if (event.value.empty())
                event.value = readings.value;
        }
    }
    g_events = nullptr;
    hold.reset();
    // Counts every value change heard, whatever value each one was given.
    run.reader.events = run.events.size();
    // A switch still running at the deadline is ended; exitCode then stays 0.
    if (run.ended)
        ::GetExitCodeProcess(process.Get(), &run.exitCode);
    else if (run.started)
        ::TerminateProcess(process.Get(), 1);

    // What the stand-ins recorded; then they go.
    EndProcessesUnder(folder + L"\\", 15000);
    run.installer = ParseInstallerRecord(ReadText(downloads + L"\\installer.record"));
    run.miniStarts = Lines(ReadText(mini + L".starts"));
    run.classicStarts = Lines(ReadText(installFolder + L"\\Korvane.exe.starts"));
    // Written back only if the file existed before the run.
    if (hadSettings && !WriteFileBytes(settings, settingsBytes))
        g_out.Say(L"  could not put back " + settings + L": error " + std::to_wstring(::GetLastError()));

    // The switch's process id is what names its log file.
    run.logPath = FindRunLog(processId);
    std::string logBytes;
    if (!run.logPath.empty() && ReadFileBytes(run.logPath, logBytes))
        run.log = ParseRunLog(logBytes);
    return run;
}

// --- the cases -----------------------------------------------------------------------

void AddRunEvidence(CaseResult& result, const SwitchRun& run)
{
    // A run that did not end, or left no log, fails whatever the judge decided. Log lines are
    // added only to a failed case.
    if (!run.started)
        result.evidence.push_back(L"ClassicSwitch.exe could not be started");
    else if (!run.ended)
        result.evidence.push_back(L"ClassicSwitch.exe had not ended after 200 s");
    else
        result.evidence.push_back(L"ClassicSwitch.exe ended with exit code " + std::to_wstring(run.exitCode));
    result.evidence.push_back(run.logPath.empty() ? L"no run log found" : L"run log: " + run.logPath);
    if (!run.ended || run.logPath.empty())
        result.verdict = Verdict::Fail;
    if (result.verdict != Verdict::Fail)
        return;
    // What the switch did instead, for whoever reads a failure.
    const wchar_t* const kTold[] = {L"installer ", L"classic ", L"mini edition ", L"quitting ", L"quit: "};
    for (const LogEntry& entry : run.log) {
        for (const wchar_t* told : kTold) {
            // An entry is quoted when its text starts with one of these prefixes; break keeps it
            // from being added twice.
            if (entry.text.compare(0, std::wcslen(told), told) == 0) {
                result.evidence.push_back(L"the log says: " + EntryText(entry));
                break;
            }
        }
    }
}

CaseResult Skipped(const std::wstring& name, const std::wstring& why)
{
    return CaseResult{name, Verdict::Skipped, {why}};
}

// Waits for Enter where a person is at the console; elsewhere goes on.
void WaitForEnterIfInteractive()
{
    // GetConsoleMode fails on redirected input, so piped or file input never waits.
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(in, &mode))
        return;
    g_out.Say(L"  press Enter to start");
    wchar_t buffer[64];
    DWORD read = 0;
    ::ReadConsoleW(in, buffer, 64, &read, nullptr);
}

// Started from Explorer, the check has a console of its own that would
// close with it: the person gets to read the verdicts first.
void KeepOwnConsoleOpen()
{
    DWORD processes[2];
    DWORD mode = 0;
    // A count of 1 means this process is alone on its console, as when it was given a console of
    // its own. Started from a command prompt, the count is at least 2.
    if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) || ::GetConsoleProcessList(processes, 2) != 1)
        return;
    g_out.Say(L"press Enter to close this window");
    wchar_t buffer[64];
    DWORD read = 0;
    ::ReadConsoleW(::GetStdHandle(STD_INPUT_HANDLE), buffer, 64, &read, nullptr);
}

LONG WinVerifyTrustCode(const std::wstring& path)
{
    // Verifies the file's signature with no UI and no revocation check, fetching URLs only from
    // cache. A second call with WTD_STATEACTION_CLOSE frees the verify step's state; its result is
    // ignored.
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return result;
}

std::wstring TrustCodeText(LONG code)
{
    if (code == 0)
        return L"0 (Windows accepts the signature)";
    // Any other code prints as hex followed by the system's text for it.
    return Hex(static_cast<unsigned long>(code)) + L" " + SystemErrorText(static_cast<DWORD>(code)).Str();
}

// The integrator's own signed pair, judged by the program's own check.
CaseResult CheckPair(const std::wstring& program, const std::wstring& installer)
{
    // Starts as Fail, and only a Trusted status turns it to Pass, so an unsigned program or any
    // refusal fails the case.
    CaseResult result{L"signed pair: this Windows accepts the installer for this ClassicSwitch.exe", Verdict::Fail, {}};
    result.evidence.push_back(L"ClassicSwitch.exe: " + program);
    result.evidence.push_back(L"  WinVerifyTrust: " + TrustCodeText(WinVerifyTrustCode(program)));
    result.evidence.push_back(L"installer: " + installer);
    result.evidence.push_back(L"  WinVerifyTrust: " + TrustCodeText(WinVerifyTrustCode(installer)));
    const InstallerCheckOutcome outcome = CheckInstallerTrust(program.c_str(), installer.c_str());
    const InstallerCheckResult& check = outcome.result;
    switch (check.status) {
    case InstallerCheckStatus::Trusted:
        result.verdict = Verdict::Pass;
        result.evidence.push_back(L"subjects match: yes, signed by \"" + check.publisher.Str() + L"\"");
        result.evidence.push_back(L"ClassicSwitch.exe would start it");
        break;
    case InstallerCheckStatus::NotNeeded:
        result.evidence.push_back(L"ClassicSwitch.exe is unsigned: it checks nothing (ship only signed ones)");
        break;
    default:
        // The other publisher is named only for that refusal; every refusal gets its text.
        if (check.refusal == InstallerRefusal::AnotherPublisher)
            result.evidence.push_back(L"subjects match: no, the installer is signed by \"" + check.publisher.Str() +
                                      L"\"");
        result.evidence.push_back(L"ClassicSwitch.exe would refuse it: " +
                                  InstallerRefusalText(check, SystemErrorText(check.error)).Str());
        break;
    }
    return result;
}

void PrintCase(const CaseResult& result)
{
    // Each case goes to both the console and the report: verdict, two spaces and name, then
    // evidence lines indented by eight spaces.
    g_out.Report(std::wstring(VerdictText(result.verdict)) + L"  " + result.name);
    for (const std::wstring& line : result.evidence)
        g_out.Report(L"        " + line);
}

std::wstring DefaultReportPath()
{
    // Beside the check's own executable, named by computer and local time to the second as
    // yyyymmdd-hhmmss. An unreadable computer name leaves that part empty.
    wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(computer, &length))
        length = 0;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                  now.wSecond);
    return FolderOf(OwnPath()) + L"\\ClassicSwitchFieldCheck-" + std::wstring(computer, length) + L"-" + stamp +
           L".txt";
}

int Usage()
{
    g_out.Say(L"usage: ClassicSwitchFieldCheck.exe [ClassicSwitch.exe] [--unattended] [--report <file>]\n"
              L"                                   [--pair <ClassicSwitch.exe> <Setup.exe>]\n"
              L"       ClassicSwitchFieldCheck.exe --pair-only <ClassicSwitch.exe> <Setup.exe> [--report <file>]\n"
              L"Runs the switch's cases with stand-ins against ClassicSwitch.exe (default: the one beside it),\n"
              L"prints a verdict per case and writes the report. Exit code 0 only when no case failed.\n"
              L"--pair-only asks about the signed pair alone and runs no switch.");
    // 2 is the exit code for a check that could not start.
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring program = FolderOf(OwnPath()) + L"\\ClassicSwitch.exe";
    std::wstring reportPath;
    std::wstring pairProgram, pairInstaller;
    bool unattended = false;
    bool pairOnly = false;
    // An unknown option, or --report or --pair without enough values after it, prints the usage. A
    // plain word names the program to check; the last one given counts.
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--unattended") {
            unattended = true;
        } else if (argument == L"--report" && i + 1 < argc) {
            reportPath = argv[++i];
        } else if ((argument == L"--pair" || argument == L"--pair-only") && i + 2 < argc) {
            // Once --pair-only is given it stays in force even if --pair follows; the last pair's
            // paths are used.
            pairOnly = pairOnly || argument == L"--pair-only";
            pairProgram = argv[++i];
            pairInstaller = argv[++i];
        } else if (!argument.empty() && argument[0] != L'-') {
            program = argument;
        } else {
            return Usage();
        }
    }
    // The pair alone: the report's header then names the pair's program.
    if (pairOnly)
        program = pairProgram;
    wchar_t full[MAX_PATH * 2];
    // Made absolute so that the report names the full path and FolderOf gives a real working
    // folder for the runs.
    if (::GetFullPathNameW(program.c_str(), MAX_PATH * 2, full, nullptr))
        program = full;
    // A missing program ends the check with 2 before any folder is made.
    if (::GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
        g_out.Say(L"no ClassicSwitch.exe at " + program + L": name it on the command line");
        return 2;
    }
    if (reportPath.empty())
        reportPath = DefaultReportPath();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    Scene scene;
    scene.program = program;
    scene.facts = ReadMachineFacts();
    wchar_t temp[MAX_PATH + 1];
    const DWORD tempLength = ::GetTempPathW(MAX_PATH + 1, temp);
    // The process id in the name keeps two checks running at once apart. DeleteTree first clears
    // anything an earlier process with the same id left behind.
    scene.root =
        std::wstring(temp, tempLength) + L"ClassicSwitchFieldCheck-" + std::to_wstring(::GetCurrentProcessId());
    DeleteTree(scene.root);
    // If the folder cannot be created, for instance because something survived the cleanup, the
    // check stops with 2.
    if (!::CreateDirectoryW(scene.root.c_str(), nullptr)) {
        g_out.Say(L"cannot make the temporary folder " + scene.root + L": error " + std::to_wstring(::GetLastError()));
        return 2;
    }
    // %TEMP% may hold short names (C:\Users\JOHNSM~1\...), while running
    // programs are named by their long paths: the stand-ins are found by those.
    wchar_t longRoot[MAX_PATH * 2];
    const DWORD longLength = ::GetLongPathNameW(scene.root.c_str(), longRoot, MAX_PATH * 2);
    // The long form replaces root only when it fit the buffer.
    if (longLength > 0 && longLength < MAX_PATH * 2)
        scene.root.assign(longRoot, longLength);

    const MachineFacts& facts = scene.facts;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t date[40];
    std::swprintf(date, 40, L"%04u-%02u-%02u %02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    g_out.Report(L"ClassicSwitch field check, " + std::wstring(date));
    g_out.Report(L"Windows:            " + facts.windows +
                 (facts.wineVersion.empty() ? L"" : L" (Wine " + facts.wineVersion + L")"));
    g_out.Report(L"architecture:       " + facts.architecture);
    g_out.Report(L"display:            " + std::to_wstring(facts.dpi) + L" dpi (scale " + ScaleArgument(facts.dpi) +
                 L"), primary screen " + std::to_wstring(facts.screenWidth) + L" x " +
                 std::to_wstring(facts.screenHeight));
    g_out.Report(std::wstring(L"elevated:           ") + (facts.elevation.elevated ? L"yes" : L"no") +
                 (facts.elevation.limitedAdmin ? L" (an administrator's filtered token)" : L"") +
                 (facts.elevation.uacEnabled ? L"" : L", User Account Control off"));
    g_out.Report(L"ClassicSwitch.exe:  " + program);
    g_out.Report(L"  version:          " + FileVersion(program));
    g_out.Report(L"  SHA-256:          " + Sha256(program));
    g_out.Report(L"");

    // Empty when an elevation prompt is expected on this machine; otherwise the reason none will
    // appear, which decides how the elevation cases run.
    const std::wstring noPrompt = NoPromptReason(facts.elevation);
    std::vector<CaseResult> results;
    // Each case is printed as soon as it is judged, so a person sees results while later runs go
    // on.
    const auto record = [&results](CaseResult result) {
        PrintCase(result);
        results.push_back(std::move(result));
    };

    if (!pairOnly) {
        g_out.Say(L"running a switch to read its window...");
        {
            // A plain installer that stays 2 s and exits 0, with no hold. This one run is judged
            // twice: for the window's placement and for the screen reader's view.
            SwitchPlan plan{L"window", false, 2000, 0, 0};
            const SwitchRun run = RunSwitch(scene, plan);
            CaseResult placement =
                JudgePlacement(L"window size and place at this DPI", run.windowTick != 0, run.placement,
                               ExpectedPlacement(ScaleForDpi(facts.dpi), facts.screenWidth, facts.screenHeight),
                               facts.dpi, facts.screenWidth, facts.screenHeight);
            AddRunEvidence(placement, run);
            record(placement);
            CaseResult reader = JudgeReader(L"screen reader's view through MSAA (read by this " +
                                                std::to_wstring(sizeof(void*) * 8) + L"-bit check)",
                                            run.reader);
            record(reader);
        }

        g_out.Say(L"running a switch while the installer is held open for 1.5 s...");
        {
            SwitchPlan plan{L"busy", false, 1000, 0, 1500};
            const SwitchRun run = RunSwitch(scene, plan);
            CaseResult busy = JudgeBusy(L"installer held open by another program for a moment", run.log, run.installer,
                                        run.releaseTick, run.classicStarts.size());
            AddRunEvidence(busy, run);
            record(busy);
        }

        const std::wstring yesName = L"elevation prompt answered yes: the whole switch";
        const std::wstring animateName = L"the window animates while the installer's start is pending";
        const std::wstring seenName = L"installer seen running while it runs elevated";
        // Unattended with a prompt expected, the three prompt cases are skipped because no one can
        // answer. With no prompt expected, the run goes ahead even when unattended.
        if (noPrompt.empty() && unattended) {
            const std::wstring why = L"needs a person to answer the elevation prompt (--unattended)";
            record(Skipped(yesName, why));
            record(Skipped(animateName, why));
            record(Skipped(seenName, why));
        } else {
            if (noPrompt.empty()) {
                g_out.Say(L">>> answer the prompt with Yes now (it names \"" + std::wstring(kInstallerName) + L"\")");
                WaitForEnterIfInteractive();
            } else {
                g_out.Say(L"running a switch with the installer that asks for elevation (" + noPrompt + L")...");
            }
            SwitchPlan plan{L"yes", true, 3000, 0, 0};
            const SwitchRun run = RunSwitch(scene, plan);
            CaseResult yes = JudgeSwitchSucceeded(yesName, run.log, run.installer, run.classicStarts.size());
            if (!noPrompt.empty())
                yes.evidence.push_back(noPrompt + L": the switch ran without one");
            AddRunEvidence(yes, run);
            record(yes);
            record(JudgeAnimating(animateName, run.windowTick, run.installer.startTick, run.samples, run.events));
            const std::wstring firstClassic =
                run.classicStarts.empty() ? std::wstring() : run.classicStarts.front().substr(0, 23);
            CaseResult seen = JudgeSeenRunning(seenName, run.log, run.installer, firstClassic);
            if (run.installer.started && !run.installer.elevated)
                seen.evidence.push_back(L"the installer ran without elevation here" +
                                        (noPrompt.empty() ? std::wstring() : L" (" + noPrompt + L")"));
            record(seen);
        }

        const std::wstring noName = L"elevation prompt answered no: the mini edition comes back";
        // The No case needs a prompt: without one it is skipped for that reason, and unattended it
        // is skipped because it needs a person.
        if (!noPrompt.empty()) {
            record(Skipped(noName, noPrompt));
        } else if (unattended) {
            record(Skipped(noName, L"needs a person to answer the elevation prompt (--unattended)"));
        } else {
            g_out.Say(L">>> answer the prompt with No now (it names \"" + std::wstring(kInstallerName) + L"\")");
            WaitForEnterIfInteractive();
            SwitchPlan plan{L"no", true, 3000, 0, 0};
            const SwitchRun run = RunSwitch(scene, plan);
            CaseResult no = JudgeDeclined(noName, run.log, run.installer, run.miniStarts.size());
            AddRunEvidence(no, run);
            record(no);
        }
    }

    // The pair is checked under --pair as well as --pair-only; with --pair-only it is the only
    // case.
    if (!pairProgram.empty())
        record(CheckPair(pairProgram, pairInstaller));

    // The temporary folder is removed before the summary, whatever the runs left in it.
    DeleteTree(scene.root);
    size_t passed = 0, failed = 0, skipped = 0;
    for (const CaseResult& result : results) {
        // Each bool adds as 0 or 1, so every result counts in exactly one total.
        passed += result.verdict == Verdict::Pass;
        failed += result.verdict == Verdict::Fail;
        skipped += result.verdict == Verdict::Skipped;
    }
    g_out.Report(L"");
    g_out.Report(std::to_wstring(passed) + L" passed, " + std::to_wstring(failed) + L" failed, " +
                 std::to_wstring(skipped) + L" skipped");
    // The kept report lines are written as UTF-8 after three prefix bytes. Failing to write the
    // file exits with 2 even if every case passed.
    if (!WriteFileBytes(reportPath, "\xEF\xBB\xBF" + Utf8(g_out.ReportText()))) {
        g_out.Say(L"cannot write the report to " + reportPath + L": error " + std::to_wstring(::GetLastError()));
        return 2;
    }
    g_out.Say(L"report written to " + reportPath);
    ::CoUninitialize();
    KeepOwnConsoleOpen();
    // 1 when any case failed; skipped cases do not fail the check.
    return failed == 0 ? 0 : 1;
}
