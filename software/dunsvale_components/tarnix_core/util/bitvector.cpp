#include "tarnix_core/util/bitvector.h"

namespace {

// Travels in queued signals under its registered name.
[[maybe_unused]] const int bitvectorMetaType = qRegisterMetaType<bitvector>("bitvector");

} // namespace

bitvector::bitvector(uint64_t bitCount, uint32_t bitToSet) : Base(static_cast<size_type>(bitCount))
{
    if (bitToSet != NoBit && bitToSet < bitCount)
        set(bitToSet);
}

bool bitvector::setBit(uint32_t bit, bool grow)
{
    if (bit >= size()) {
        if (!grow)
            return false;
        resize(static_cast<size_type>(bit) + 1);
    }
    set(bit);
    return true;
}

bool bitvector::toggleBit(uint32_t bit, bool grow)
{
    if (bit >= size()) {
        if (!grow)
            return false;
        resize(static_cast<size_type>(bit) + 1);
    }
    flip(bit);
    return true;
}

bool bitvector::clearBit(uint32_t bit)
{
    if (bit >= size())
        return false;
    reset(bit);
    return true;
}

bool bitvector::testBit(uint32_t bit) const
{
    return bit < size() && test(bit);
}

void bitvector::forEachRun(const std::function<void(uint64_t, uint64_t)> &run) const
{
    if (none())
        return;
    size_type start = find_first();
    size_type previous = start;
    for (size_type next = find_next(previous); next != npos; next = find_next(previous)) {
        if (next != previous + 1) {
            run(start, previous);
            start = next;
        }
        previous = next;
    }
    run(start, previous);
}

bitvector bitvector::difference(const bitvector &a, const bitvector &b)
{
    bitvector result(a);
    if (a.size() == b.size()) {
        result -= b;
        return result;
    }
    for (size_type bit = b.find_first(); bit != npos && bit < a.size(); bit = b.find_next(bit))
        result.reset(bit);
    return result;
}

void bitvectorSetRange(bitvector &bits, uint32_t start, uint32_t count)
{
    if (count == 0)
        return;
    const uint64_t end = uint64_t(start) + count;
    if (end > bits.size())
        bits.resize(end);
    bits.set(start, count, true);
}

bool bitvectorTestRange(const bitvector &bits, uint32_t start, uint32_t count)
{
    if (count == 0 || start >= bits.size())
        return false;
    const bitvector::size_type found = start == 0 ? bits.find_first() : bits.find_next(start - 1);
    return found != bitvector::npos && found < uint64_t(start) + count;
}
