#pragma once

#include "kinet/kinet_packets.h"

#include <cstdint>
#include <functional>

// The process's KiNET client: one supply discovery at a time on one adapter,
// and data packets to the supplies it found.
class KiNETAPI
{
public:
    using Callback = std::function<void(const KinetDiscoveryRecord &)>;

    static constexpr int32_t LISTEN_MS = 15000;
    static constexpr int32_t WAIT_MS = 1000;
    static constexpr int32_t PROGRESS_MS = 1000;
    static constexpr int32_t SEND_TIMEOUT_MS = 20;
    static constexpr int32_t PROBE_PAUSE_MS = 10;
    static constexpr int32_t SUPPLY_ANSWER_BYTES = 512;

    // Runs one discovery on the adapter at `adapterIndex` of the adapter table, calling
    // back on this thread; returns when it ends. Does nothing while another runs.
    static void discover(int32_t adapterIndex, const Callback &callback);
    // From any thread: the running discovery ends within one wait.
    static void stop();
    static bool isRunning();

    // The rest serve the thread that runs the discovery (its callback included).
    static bool sendPDU(int32_t length, uint32_t address, bool anyAddress);
    static bool sendData(uint32_t address, uint32_t supplyVersion, bool startCodeFlag, uint8_t port,
                         const uint8_t *data, int32_t length);
    static void close();
};
