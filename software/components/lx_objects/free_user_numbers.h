#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

class InStream;
class OutStream;

// Hands out the numbers 1 .. capacity-1 in rising order from the last one
// handed out, wrapping round, so a released number is not reused at once.
class FreeUserNumbers
{
public:
    static constexpr quint32 TYPE_CODE = 254;

    explicit FreeUserNumbers(quint32 capacity = 65536);

    void reset();
    quint32 allocate();
    void take(quint32 number, bool moveCursor);
    void release(quint32 number);
    quint32 nextFree(quint32 number, bool forward) const;
    quint32 peekNext() const;

    bool isFree(quint32 number) const { return m_free.testBit(number); }
    quint32 cursor() const { return m_cursor; }
    quint32 usedCount() const { return m_usedCount; }
    quint32 capacity() const { return m_capacity; }

    void stream(InStream &in);
    void stream(OutStream &out) const;

private:
    quint32 firstFreeAfter(quint32 number) const;

    bitvector m_free;
    quint32 m_cursor = 0;
    quint32 m_usedCount = 1;
    quint32 m_capacity = 0;
};
