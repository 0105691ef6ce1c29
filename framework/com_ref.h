#pragma once
#include "noncopyable.h"

// Owns one reference to a COM object and releases it when it goes. Not
// copyable: a copy would release the reference twice.
template <class T>
class ComRef : private CNoCopy {
public:
    ComRef() = default;
    // Takes over a reference that the caller holds.
    explicit ComRef(T* adopted) : m_object(adopted) {}
    ~ComRef() { Reset(); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Releases the reference held, and takes over another one (or none).
    void Reset(T* adopted = nullptr)
    {
        T* previous = m_object;
        m_object = adopted;
        if (previous)
            previous->Release();
    }

    // For an out parameter that hands over a reference: the one held goes
    // first.
    T** Put()
    {
        Reset();
        return &m_object;
    }

private:
    T* m_object = nullptr;
};
