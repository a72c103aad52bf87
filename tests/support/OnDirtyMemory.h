#pragma once

#include <cstring>
#include <new>

// Builds T on memory full of garbage, so fields the constructor forgets show up.
template <typename T>
class OnDirtyMemory
{
public:
    OnDirtyMemory()
    {
        std::memset(m_buffer, 0xA5, sizeof m_buffer);
        // Keeps the optimiser from dropping the fill as a store to a dead object.
        asm volatile("" : : "r"(m_buffer) : "memory");
        m_record = new (m_buffer) T;   // no value-initialisation: it would zero the memory first
    }
    ~OnDirtyMemory() { m_record->~T(); }
    OnDirtyMemory(const OnDirtyMemory&) = delete;
    OnDirtyMemory& operator=(const OnDirtyMemory&) = delete;
    const T& operator*() const { return *m_record; }
    const T* operator->() const { return m_record; }

private:
    alignas(T) unsigned char m_buffer[sizeof(T)];
    T* m_record = nullptr;
};
