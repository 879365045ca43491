#pragma once

#include <string>

namespace Os {

// A named counting semaphore shared between processes of the same user.
class NamedSemaphore
{
public:
    NamedSemaphore() = default;
    ~NamedSemaphore();
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Creates the semaphore with the initial count, or opens it when it exists.
    bool open(const std::string& name, unsigned initialCount);
    // true when the count could be taken within the time; false on time-out or error.
    bool wait(int timeoutMs);
    bool release();
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Removes the name; processes that have it open keep their handle.
    static bool unlink(const std::string& name);

private:
    void* m_handle = nullptr;
};

} // namespace Os
