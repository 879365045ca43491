// Reading 10000 KiNET replies of every type against memcpy of the same
// datagrams, the reference, in the same run.

#include "kinet/kinet_packets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Starts with the magic's four bytes, lowest first, then version 1, the type and a zero sequence.
// The body begins at offset 12, so body[0] is what the readers see as d[12].
Bytes packet(uint16_t type, const Bytes &body)
{
    Bytes d = {0x04, 0x01, 0xDC, 0x4A, 1, 0, uint8_t(type), uint8_t(type >> 8), 0, 0, 0, 0};
    d.resize(d.size() + body.size());
    std::copy(body.begin(), body.end(), d.end() - std::ptrdiff_t(body.size()));
    return d;
}

// Built once and shared, so both benchmarks walk the same bytes. Six kinds take turns over 10000
// entries, so the first four occur 1667 times and the last two 1666.
const std::vector<Bytes> &replies()
{
    static const std::vector<Bytes> all = [] {
        const Bytes supplyHead = {10, 0, 0, 7, 1, 2, 3, 4, 5, 6, 2, 0};
        Bytes supply = supplyHead;
        supply.resize(supply.size() + 8);
        // The explicit length of 20 keeps both terminators; without it the string would end at the
        // first one.
        for (char c : std::string("PDS-480ca\0SN-000123\0", 20))
            supply.push_back(uint8_t(c));
        // The wide form has 12 bytes of values instead of 8, so the texts are taken from offset 20
        // of the other body.
        Bytes wide = supplyHead;
        wide.resize(wide.size() + 12);
        wide.insert(wide.end(), supply.begin() + 20, supply.end());
        Bytes ports = {16, 0, 0, 0};
        for (int i = 0; i < 16; ++i)
            ports.insert(ports.end(), {uint8_t(i), uint8_t(i * 3), 0, 0, 0, 0, 0, 0});
        // Four blocks of 16, 8, 8 and 12 data bytes, with value widths 4, 4, 8 and 6, give 4 + 2 +
        // 1 + 2 = 9 records.
        Bytes blocks = {4, 0, 0, 0, 1, 1, 16, 0};
        blocks.resize(blocks.size() + 16, 1);
        blocks.insert(blocks.end(), {2, 2, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 3, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 4, 4, 12, 0});
        blocks.resize(blocks.size() + 12, 9);
        const std::vector<Bytes> kinds = {packet(0x0002, supply), packet(0x000F, wide), packet(0x000B, ports),
                                          packet(0x0202, {1, 2, 3, 4}), packet(0x0206, {1, 2, 3, 4}),
                                          packet(0x0208, blocks)};
        std::vector<Bytes> out;
        for (int i = 0; i < 10000; ++i)
            out.push_back(kinds[size_t(i) % kinds.size()]);
        return out;
    }();
    return all;
}

void BM_ReadReplies(benchmark::State &state)
{
    std::vector<KinetDiscoveryRecord> records;
    size_t total = 0;
    for (auto _ : state) {
        for (const Bytes &d : replies()) {
            // Keeps the vector's capacity, so later replies reuse its storage.
            records.clear();
            Kinet::readReply(d.data(), int32_t(d.size()), 0x0A000002, 0x0A000001, records);
            total += records.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_ReadReplies);

void BM_CopyRepliesReference(benchmark::State &state)
{
    uint8_t buffer[Kinet::BUFFER_SIZE];
    for (auto _ : state) {
        for (const Bytes &d : replies()) {
            std::memcpy(buffer, d.data(), d.size());
            // Without this the compiler could drop a copy that the next one overwrites.
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_CopyRepliesReference);

} // namespace
