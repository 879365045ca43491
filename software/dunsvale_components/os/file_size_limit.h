#pragma once

#include <cstdint>

namespace Os {

// Caps the size of files this process writes, for as long as the object
// lives: writes past the cap fail (instead of raising a signal), the way they
// fail on a full disk. Tests use it to prove that failed saves lose nothing.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    bool m_active = false;
    uint64_t m_previousSoft = 0;
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace Os
