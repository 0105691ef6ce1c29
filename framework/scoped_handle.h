#pragma once
#include "noncopyable.h"
#include "win32_base.h"

// Owns one handle of the kernel's and closes it on every path, with the
// function that closes its kind. Both of the platform's "no handle" values
// (null and INVALID_HANDLE_VALUE) count as empty. Movable, so that a handle
// made on a worker thread can travel to the window; never copyable. The
// program's one owner of such handles: ScopedHandle for CloseHandle,
// ScopedFindHandle for a folder listing.
template <BOOL(WINAPI* CloseFunction)(HANDLE)>
class BasicScopedHandle : private CNoCopy {
public:
    BasicScopedHandle() = default;
    explicit BasicScopedHandle(HANDLE handle) : m_handle(handle) {}
    BasicScopedHandle(BasicScopedHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    BasicScopedHandle& operator=(BasicScopedHandle&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    ~BasicScopedHandle() { Close(); }

    bool Valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    void Close()
    {
        if (Valid())
            CloseFunction(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

using ScopedHandle = BasicScopedHandle<&::CloseHandle>;
using ScopedFindHandle = BasicScopedHandle<&::FindClose>;
