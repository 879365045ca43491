#pragma once

namespace Os {

// A plain, non-recursive mutual-exclusion section; re-entry and owner checks
// belong to the caller.
class CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;

    void enter();
    void leave();

private:
    struct Native;
    Native *m_native;
};

} // namespace Os
