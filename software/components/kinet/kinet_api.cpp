/*
 * Runs one KiNET discovery at a time on the calling thread: it broadcasts a request, then collects
 * replies until the listening time is over or a stop is seen. Each supply is answered and probed
 * before its record goes to the callback, and progress records are mixed in between. The socket
 * and buffer live only as long as the discovery, so sending works only during it, for example from
 * the callback. The lock covers the two flags, not the internals, which belong to the discovering
 * thread.
 */
#include "kinet/kinet_api.h"

#include "os/network_interfaces.h"
#include "os/socket.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/thread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace {

struct Internals
{
    int32_t adapterIndex = -1;
    uint32_t adapterAddress = 0;
    uint32_t broadcast = 0;
    Tarnix::Socket socket;
    // Shared by receiving and sending: building a packet overwrites the last datagram, so a reply
    // must be turned into records before anything is sent.
    uint8_t buffer[Kinet::BUFFER_SIZE] = {};
};

// Process-wide, outside the internals that close frees: stop may come from any
// thread at any moment, and the running flag keeps two discoveries apart. Both
// flags change together under one lock, so a stop asked once a discovery shows
// as running can never be cleared by that discovery's own start.
std::mutex s_flagsLock;
std::atomic<bool> s_stopRequest{false};
std::atomic<bool> s_running{false};

// Tests and sets the flag under one lock, so of two simultaneous callers just one gets true. That
// caller must reach endDiscovery, or later discoveries are refused.
bool beginDiscovery()
{
    std::lock_guard<std::mutex> guard(s_flagsLock);
    if (s_running.load())
        return false;
    s_stopRequest.store(false);
    s_running.store(true);
    return true;
}

void endDiscovery()
{
    std::lock_guard<std::mutex> guard(s_flagsLock);
    s_running.store(false);
    s_stopRequest.store(false);
}

std::unique_ptr<Internals> pInternals;

// Uses the steady clock, so a change of the system time neither shortens nor prolongs the
// listening.
int64_t elapsedSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Port 0 lets the system pick a free local port. The chain stops at the first step that fails.
bool openSocket(Internals &in)
{
    using Tarnix::Socket;
    if (!in.socket.open(false, Socket::OPT_BROADCAST | Socket::OPT_REUSE_ADDRESS) ||
        !in.socket.bind(Tarnix::SocketAddress(in.adapterAddress, 0), in.adapterIndex) ||
        !in.socket.setOptions(Socket::OPT_SEND_TIMEOUT, KiNETAPI::SEND_TIMEOUT_MS)) {
        Tarnix::debugPrintf("Failed to create KiNET socket %d\n", Socket::lastError());
        return false;
    }
    return true;
}

// Answers a supply before its record is reported, so it is ready for the probes' replies.
void answerSupply(const KinetDiscoveryRecord &supply)
{
    // Null data makes this a packet of 512 zero bytes and lets it go to an address that is not yet
    // a known destination.
    KiNETAPI::sendData(supply.address, supply.id, false, 0, nullptr, KiNETAPI::SUPPLY_ANSWER_BYTES);
    Tarnix::sleepMilliseconds(KiNETAPI::PROBE_PAUSE_MS);
    // In a supply record the id is the supply's version; versions 0 and 1 get only probe B.
    if (supply.id >= 2)
        KiNETAPI::sendPDU(Kinet::buildProbeA(pInternals->buffer), supply.address, true);
    KiNETAPI::sendPDU(Kinet::buildProbeB(pInternals->buffer, supply.id), supply.address, true);
}

} // namespace

void KiNETAPI::discover(int32_t adapterIndex, const Callback &callback)
{
    if (!beginDiscovery())
        return;
    Tarnix::initNetworking(false);
    const uint32_t address = Tarnix::interfaceAddress(adapterIndex);
    if (address == 0 || !Tarnix::interfaceIsUp(adapterIndex)) {
        endDiscovery();
        return;
    }
    pInternals = std::make_unique<Internals>();
    pInternals->adapterIndex = adapterIndex;
    pInternals->adapterAddress = address;
    pInternals->broadcast = address | ~Tarnix::interfaceNetmask(adapterIndex);
    if (openSocket(*pInternals)) {
        sendPDU(Kinet::buildDiscovery(pInternals->buffer), pInternals->broadcast, false);
        const auto start = std::chrono::steady_clock::now();
        int64_t lastProgress = 0;
        std::vector<KinetDiscoveryRecord> records;
        while (!s_stopRequest.load()) {
            if (pInternals->socket.waitReadable(WAIT_MS) > 0) {
                Tarnix::SocketAddress sender;
                const int32_t got = pInternals->socket.receiveFrom(pInternals->buffer, Kinet::BUFFER_SIZE, sender);
                records.clear();
                if (got > 0)
                    Kinet::readReply(pInternals->buffer, got, sender.address, address, records);
                for (const KinetDiscoveryRecord &r : records) {
                    if (r.kind == Kinet::SUPPLY)
                        answerSupply(r);
                    if (callback)
                        callback(r);
                }
            }
            const int64_t elapsed = elapsedSince(start);
            // Measured from the last report, not on a fixed grid, so a long callback delays
            // progress instead of causing a burst of reports.
            if (elapsed - lastProgress > PROGRESS_MS) {
                lastProgress = elapsed;
                KinetDiscoveryRecord progress;
                progress.kind = Kinet::PROGRESS;
                // The percentage travels in the id: 3000 ms gives 20. The last wait can overrun
                // the listening time, and 15900 ms would give 106 without the cap.
                progress.id = uint32_t(std::min<int64_t>(100, elapsed * 100 / LISTEN_MS));
                if (callback)
                    callback(progress);
            }
            if (elapsed >= LISTEN_MS)
                break;
        }
    }
    // The internals must go before the running flag drops; otherwise a discovery started on
    // another thread could have its new internals freed here.
    close();
    endDiscovery();
}

void KiNETAPI::stop()
{
    // A stop while none runs is dropped, as a stale one must not end the next discovery.
    std::lock_guard<std::mutex> guard(s_flagsLock);
    if (s_running.load())
        s_stopRequest.store(true);
}

bool KiNETAPI::isRunning()
{
    return s_running.load();
}

bool KiNETAPI::sendPDU(int32_t length, uint32_t address, bool anyAddress)
{
    // The length is what a builder returned after filling the shared buffer; nothing is sent
    // outside a discovery.
    if (!pInternals || !pInternals->socket.isOpen() || length <= 0 || length > Kinet::BUFFER_SIZE)
        return false;
    // Unless the caller lifts the restriction, only the adapter's broadcast address and known
    // destinations are accepted.
    if (!anyAddress && address != pInternals->broadcast && !Tarnix::isKnownDestination(address))
        return false;
    const int32_t sent =
        pInternals->socket.sendTo(pInternals->buffer, length, Tarnix::SocketAddress(address, Kinet::PORT));
    if (sent != length) {
        Tarnix::debugPrintf("KiNETAPI::sendPDU failed %d\n", Tarnix::Socket::lastError());
        return false;
    }
    return true;
}

bool KiNETAPI::sendData(uint32_t address, uint32_t supplyVersion, bool startCodeFlag, uint8_t port,
                        const uint8_t *data, int32_t length)
{
    if (!pInternals)
        return false;
    const int32_t size = Kinet::buildData(pInternals->buffer, supplyVersion, startCodeFlag, port, data, length);
    // Real data stays bound to the destination check; only the zero-filled packet may go anywhere.
    return sendPDU(size, address, data == nullptr);
}

void KiNETAPI::close()
{
    if (!pInternals)
        return;
    pInternals->socket.close();
    pInternals.reset();
}
