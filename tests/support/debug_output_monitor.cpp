/*
 * Listens on the named DBWIN events and shared buffer on a thread of its own, and copies each
 * message into a list under m_lock. The thread signals buffer-ready, waits for data-ready or stop,
 * reads the process id and text, then loops. Flush sends a numbered marker of its own and waits
 * until the thread has seen it.
 */
#include "debug_output_monitor.h"

#include <cstring>

namespace {
constexpr DWORD kBufferSize = 4096;  // a process id, then the text, NUL-terminated
}

DebugOutputMonitor::DebugOutputMonitor()
{
    m_bufferReady = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    m_dataReady = ::CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    m_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_flushed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize, L"DBWIN_BUFFER");
    if (m_mapping)
        m_view = static_cast<const char*>(::MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, kBufferSize));
    // All five objects must exist; otherwise no thread starts and Flush returns false at once.
    m_listening = m_bufferReady && m_dataReady && m_stop && m_flushed && m_view;
    if (m_listening)
        m_thread = std::thread([this] { Listen(); });
}

DebugOutputMonitor::~DebugOutputMonitor()
{
    // The thread is stopped and joined before the view is unmapped, because it reads the view.
    if (m_thread.joinable()) {
        ::SetEvent(m_stop);
        m_thread.join();
    }
    if (m_view)
        ::UnmapViewOfFile(m_view);
    for (HANDLE handle : {m_mapping, m_bufferReady, m_dataReady, m_stop, m_flushed}) {
        if (handle)
            ::CloseHandle(handle);
    }
}

std::vector<DebugOutputMonitor::Message> DebugOutputMonitor::Messages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

bool DebugOutputMonitor::Flush(DWORD timeoutMs)
{
    if (!m_listening)
        return false;
    std::string marker;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The number makes each marker unique, so a late copy of an earlier marker cannot end this
        // wait.
        m_marker = "DebugOutputMonitor flush " + std::to_string(++m_flushes);
        marker = m_marker;
    }
    ::ResetEvent(m_flushed);
    ::OutputDebugStringA(marker.c_str());
    return ::WaitForSingleObject(m_flushed, timeoutMs) == WAIT_OBJECT_0;
}

void DebugOutputMonitor::Listen()
{
    const DWORD self = ::GetCurrentProcessId();
    const HANDLE waits[] = {m_dataReady, m_stop};
    for (;;) {
        ::SetEvent(m_bufferReady);
        // Any result but data-ready, stop included, ends the thread.
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0)
            return;
        FILETIME arrived;
        ::GetSystemTimePreciseAsFileTime(&arrived);
        DWORD processId = 0;
        std::memcpy(&processId, m_view, sizeof(processId));
        const char* text = m_view + sizeof(DWORD);
        // strnlen keeps the text inside the buffer when the sender left no NUL.
        const std::string message(text, strnlen(text, kBufferSize - sizeof(DWORD)));
        std::lock_guard<std::mutex> guard(m_lock);
        if (processId == self && !m_marker.empty() && message == m_marker) {
            ::SetEvent(m_flushed);
            continue;
        }
        m_messages.push_back(Message{processId, message, arrived});
    }
}
