#pragma once
#include "noncopyable.h"
#include "win32_base.h"

// Owns one kernel handle and closes it on every path. Both of the platform's
// "no handle" values (null and INVALID_HANDLE_VALUE) count as empty. Movable,
// so that a handle made on a worker thread can travel to the window.
class ScopedHandle : private CNoCopy {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    ~ScopedHandle() { Close(); }

    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    void Close()
    {
        if (Valid())
            ::CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};
