#pragma once
#include "noncopyable.h"
#include "win32_base.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Collects what other processes send with OutputDebugString while no
// debugger is attached, through the system's shared DBWIN buffer, as a
// debug-output viewer does. Only one monitor can listen at a time.
class DebugOutputMonitor : private CNoCopy {
public:
    struct Message {
        DWORD processId;
        std::string text;  // as sent, in the system's ANSI code page
        FILETIME arrived;  // wall time at which it reached the monitor
    };

    DebugOutputMonitor();
    ~DebugOutputMonitor();

    bool Listening() const { return m_listening; }
    std::vector<Message> Messages() const;
    // Returns once every message sent before the call is in Messages(): the
    // buffer passes one message at a time, so a marker that this process
    // sends arrives after them. False when the marker did not come back in
    // time. For a process that has ended, whose last line may still be on
    // its way from the buffer to the list.
    bool Flush(DWORD timeoutMs);

private:
    void Listen();

    HANDLE m_mapping = nullptr;
    HANDLE m_bufferReady = nullptr;
    HANDLE m_dataReady = nullptr;
    HANDLE m_stop = nullptr;
    HANDLE m_flushed = nullptr;
    std::string m_marker;  // under m_lock
    unsigned m_flushes = 0;
    const char* m_view = nullptr;
    bool m_listening = false;
    mutable std::mutex m_lock;
    std::vector<Message> m_messages;
    std::thread m_thread;
};
