/*
 * Collects change flags in one integer, where setting a flag first drops those that contradict it.
 */
#pragma once

#include <QtGlobal>

namespace Scheduling {

// Which properties the touch event editor changed; some flags exclude others.
class EventChangeFlags
{
public:
    void set(quint32 flag) { m_value = (m_value & ~excludedBy(flag)) | flag; }
    void clear() { m_value = 0; }
    quint32 value() const { return m_value; }
    bool testFlag(quint32 flag) const { return (m_value & flag) == flag; }

    // Matches single flags only; a combined value such as 128 | 256 excludes nothing.
    static constexpr quint32 excludedBy(quint32 flag)
    {
        switch (flag) {
        case 8: return 16;
        case 16: return 8;
        case 64: return 512;
        case 128:
        // A flag may list itself, since set() adds it back. Setting 128 drops 256 and 512 but
        // keeps 64.
        case 256: return 128 | 256 | 512;
        case 512: return 128 | 256 | 512 | 64;
        case 2048:
        case 4096:
        case 8192:
        case 16384: return 2048 | 4096 | 8192 | 16384;
        case 65536: return 131072;
        case 131072: return 65536;
        default: return 0;
        }
    }

private:
    quint32 m_value = 0;
};

} // namespace Scheduling
