/*
 * Keeps one bit per number, set while the number is free, beside a count of used numbers and a
 * cursor from which the next search starts. allocate() asks peekNext() for a candidate and passes
 * it to take(), which updates bit, count and cursor together. Number 0 is reserved by reset() and
 * doubles as the answer when nothing is free.
 */
#include "lx_objects/free_user_numbers.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

FreeUserNumbers::FreeUserNumbers(quint32 capacity) : m_capacity(capacity)
{
    reset();
}

void FreeUserNumbers::reset()
{
    m_free = bitvector(m_capacity);
    m_free.set();
    m_free.clearBit(0);
    // The count includes the reserved 0, so the pool is full when it equals the capacity.
    m_usedCount = 1;
}

quint32 FreeUserNumbers::firstFreeAfter(quint32 number) const
{
    if (number >= m_free.size())
        return 0;
    const auto next = m_free.find_next(number);
    return next == bitvector::npos ? 0 : quint32(next);
}

quint32 FreeUserNumbers::peekNext() const
{
    if (m_usedCount >= m_capacity)
        return 0;
    // With capacity 8 and the cursor at 5, numbers 6 and 7 are tried first and then the search
    // restarts at 1.
    const quint32 candidate = firstFreeAfter(m_cursor);
    return candidate ? candidate : firstFreeAfter(0);
}

quint32 FreeUserNumbers::allocate()
{
    // A stored pool whose count disagrees with its bits finds nothing here.
    const quint32 candidate = peekNext();
    if (candidate == 0)
        return 0;
    take(candidate, true);
    return candidate;
}

void FreeUserNumbers::take(quint32 number, bool moveCursor)
{
    // When clearBit answers false, count and cursor stay as they were, so taking a number twice
    // counts once.
    if (!m_free.clearBit(number))
        return;
    ++m_usedCount;
    // Taking the highest number sends the cursor to 0, so the next search begins at 1.
    if (moveCursor)
        m_cursor = number + 1 == m_capacity ? 0 : number;
}

void FreeUserNumbers::release(quint32 number)
{
    // Releasing 0, a number outside the bits or one already free is ignored; otherwise the count
    // would drop without a bit changing.
    if (number == 0 || number >= m_free.size() || m_free.testBit(number))
        return;
    m_free.setBit(number, false);
    --m_usedCount;
}

quint32 FreeUserNumbers::nextFree(quint32 number, bool forward) const
{
    if (m_usedCount >= m_capacity || m_capacity == 0)
        return 0;
    if (forward) {
        const quint32 after = firstFreeAfter(number);
        return after ? after : firstFreeAfter(0);
    }
    // Numbers beyond the bits are never free, so a stored capacity larger
    // than its bits costs no search.
    const qint64 limit = std::min<qint64>(m_capacity, qint64(m_free.size()));
    // Signed 64-bit arithmetic lets the start fall to -1 when number is 0, which ends the loop at
    // once instead of wrapping.
    for (qint64 candidate = std::min<qint64>(number, limit) - 1; candidate > 0; --candidate) {
        if (m_free.testBit(quint32(candidate)))
            return quint32(candidate);
    }
    // Second half of the backward search: from number 3 with limit 8 the first loop tries 2 and 1,
    // this one 7 down to 4.
    for (qint64 candidate = limit - 1; candidate > qint64(number) && candidate > 0; --candidate) {
        if (m_free.testBit(quint32(candidate)))
            return quint32(candidate);
    }
    return 0;
}

void FreeUserNumbers::stream(InStream &in)
{
    in >> m_free >> m_cursor >> m_usedCount >> m_capacity;
}

void FreeUserNumbers::stream(OutStream &out) const
{
    out << m_free << m_cursor << m_usedCount << m_capacity;
}
