#pragma once

#include <QMetaType>

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <functional>

// The dynamic bit set of object ids: bit i lies in word i / 32 at position
// i mod 32; bits beyond the count are always 0.
class bitvector : public boost::dynamic_bitset<uint32_t>
{
public:
    using Base = boost::dynamic_bitset<uint32_t>;
    static constexpr uint32_t NoBit = 0xFFFFFFFFu;

    bitvector() = default;
    explicit bitvector(uint64_t bitCount, uint32_t bitToSet = NoBit);
    bitvector(const Base &bits) : Base(bits) {}

    bool setBit(uint32_t bit, bool grow);
    bool toggleBit(uint32_t bit, bool grow);
    bool clearBit(uint32_t bit);
    bool testBit(uint32_t bit) const;
    // Calls run(first, last) for every maximal run of set bits, ascending.
    void forEachRun(const std::function<void(uint64_t first, uint64_t last)> &run) const;

    // a with every bit of b cleared; a's bit count. Bits of b beyond a's
    // count are ignored rather than trusted to match.
    static bitvector difference(const bitvector &a, const bitvector &b);
};

// Sets count bits from start, growing the set when they lie beyond it.
void bitvectorSetRange(bitvector &bits, uint32_t start, uint32_t count);
// Whether any bit of the range is set; bits beyond the count are clear.
bool bitvectorTestRange(const bitvector &bits, uint32_t start, uint32_t count);

namespace Tarnix {
using BitVector = ::bitvector;
} // namespace Tarnix

Q_DECLARE_METATYPE(bitvector)
