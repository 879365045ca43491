/*
 * Checks two table-free facts first, known values and seeds, then compares both CRC bit orders
 * with independent results: zlib for the reflected one and a bit-by-bit loop for the MSB-first
 * one. Neither function inverts the register itself, so the tests do that where a standard result
 * needs it. This also lets a long input be fed in pieces by passing each result on as the next
 * seed.
 */
#include "tarnix_core/util/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <thread>
#include <vector>

namespace {

TEST(Crc32, KnownValuesOfBothBitOrders)
{
    const uint8_t zeros[4] = {0, 0, 0, 0};
    const uint8_t one[1] = {1};
    EXPECT_EQ(Tarnix::crc32Msb(zeros, 4, 0), 0u);
    // The single set bit reaches the top after seven shifts, and the eighth replaces it with the
    // polynomial itself.
    EXPECT_EQ(Tarnix::crc32Msb(one, 1, 0), 0x04C11DB7u);
    EXPECT_EQ(Tarnix::crc32(1, one, 1, 0), 0x77073096u);
    // The first argument does not change the result, as 1 and 200 agree.
    EXPECT_EQ(Tarnix::crc32(200, one, 1, 0), 0x77073096u);
    // No input leaves the seed untouched.
    EXPECT_EQ(Tarnix::crc32(1, one, 0, 0x12345678u), 0x12345678u);
    // Published check values of the MSB-first CRC: register all ones, without and with a final inversion.
    const char check[] = "123456789";
    EXPECT_EQ(Tarnix::crc32Msb(check, 9, 0xFFFFFFFFu), 0x0376E6E7u);
    EXPECT_EQ(~Tarnix::crc32Msb(check, 9, 0xFFFFFFFFu), 0xFC891918u);
}

TEST(Crc32, ReflectedVariantMatchesZlibInPiecesAndFromManyThreads)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> data(100000);
    for (auto& b : data)
        b = uint8_t(rng());
    const uint32_t expected = uint32_t(::crc32(0L, data.data(), uInt(data.size())));

    // Callers supply the conditioning: ~crc before and after.
    uint32_t crc = 0xFFFFFFFFu;
    crc = Tarnix::crc32(1, data.data(), 333, crc);
    crc = Tarnix::crc32(1, data.data() + 333, data.size() - 333, crc);
    EXPECT_EQ(~crc, expected);

    std::vector<uint32_t> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector sized beforehand, and the results are
    // read after every join.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = ~Tarnix::crc32(uint8_t(i + 1), data.data(), data.size(), ~0u); });
    for (auto& t : threads)
        t.join();
    for (uint32_t r : results)
        EXPECT_EQ(r, expected);
}

// One bit at a time, straight from the polynomial.
uint32_t bitwiseMsb(const uint8_t* p, size_t length, uint32_t crc)
{
    for (size_t i = 0; i < length; ++i) {
        // Each byte enters at the top of the register, so its highest bit is handled first.
        crc ^= uint32_t(p[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(Crc32, MsbVariantMatchesTheBitwiseFormAtEveryLengthAndAlignment)
{
    std::mt19937 rng(11);
    // The 64 spare bytes keep the largest start, 8, plus 4096 inside the buffer.
    std::vector<uint8_t> data(4096 + 64);
    for (auto& b : data)
        b = uint8_t(rng());
    for (size_t start = 0; start < 9; ++start)
        for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16),
                              size_t(17), size_t(63), size_t(4096)}) {
            const uint32_t seed = uint32_t(rng());
            EXPECT_EQ(Tarnix::crc32Msb(data.data() + start, length, seed),
                      bitwiseMsb(data.data() + start, length, seed))
                << "start " << start << " length " << length;
        }
    // In pieces that split the eight-byte steps.
    uint32_t crc = ~0u;
    // 13 is one eight-byte step and five bytes over, so the second call starts off the step
    // boundary.
    crc = Tarnix::crc32Msb(data.data(), 13, crc);
    crc = Tarnix::crc32Msb(data.data() + 13, data.size() - 13, crc);
    EXPECT_EQ(crc, bitwiseMsb(data.data(), data.size(), ~0u));
}

} // namespace
