/*
 * Replaces the network layer with memory: the callbacks in net lead back to a FakeNetwork object,
 * which plays the scripted peer. A write is logged in written and, if a responder is set, also
 * gathered in pending until whole MQTT packets can be handed over; the responder's replies go into
 * inbound, where the next read finds them. Connect results, delays and read errors are plain
 * fields that a test sets beforehand, next to counters that it checks afterwards. BrokerScript
 * supplies a ready-made responder.
 */
#pragma once

// A scripted Cirrow_Network: the test queues the bytes the peer sends and
// sees every byte the client writes, with an optional responder that answers
// each written packet as a broker would.

#include "core/network.h"
#include "core/response_code.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace cirrow_test {

// Keep the object in place while net is in use: net.state holds its address, and a copy's net
// would still lead to the original.
class FakeNetwork {
public:
    using Responder = std::function<void(FakeNetwork &, const std::vector<uint8_t> &packet)>;

    FakeNetwork()
    {
        net.connect = [](Cirrow_Network *n) { return self(n)->do_connect(); };
        net.disconnect = [](Cirrow_Network *n) {
            self(n)->connected = false;
            ++self(n)->disconnects;
            return int32_t(CIRROW_SUCCESS);
        };
        net.destroy = [](Cirrow_Network *) {};
        net.read = [](Cirrow_Network *n, uint8_t *b, size_t l, size_t *c) { return self(n)->do_read(b, l, c); };
        net.fast_read = net.read;
        net.write = [](Cirrow_Network *n, const uint8_t *d, size_t l, size_t *c) {
            return self(n)->do_write(d, l, c);
        };
        net.is_connected = [](Cirrow_Network *n) { return self(n)->connected ? 1 : 0; };
        net.is_phy_layer_connected = [](Cirrow_Network *n) { return self(n)->phy ? 1 : 0; };
        net.state = this;
    }

    void feed(const std::vector<uint8_t> &bytes) { inbound.insert(inbound.end(), bytes.begin(), bytes.end()); }

    // Splits what the client wrote into whole MQTT packets.
    std::vector<std::vector<uint8_t>> written_packets() const
    {
        std::vector<std::vector<uint8_t>> packets;
        size_t i = 0;
        while (i < written.size()) {
            size_t j = i + 1;
            uint32_t len = 0, mul = 1;
            while (j < written.size()) {
                uint8_t d = written[j++];
                // Seven bits per byte, lowest group first: the length bytes C1 02 give 65 + 2 *
                // 128 = 321.
                len += (d & 0x7F) * mul;
                mul *= 128;
                if (!(d & 0x80)) break;
            }
            // A packet cut off at the end of the log is returned short rather than dropped.
            size_t end = std::min(written.size(), j + len);
            packets.emplace_back(written.begin() + long(i), written.begin() + long(end));
            i = end;
        }
        return packets;
    }

    Cirrow_Network net{};
    std::deque<uint8_t> inbound;
    std::vector<uint8_t> written;
    Responder responder;
    bool connected = false;
    bool phy = true;
    int32_t connect_result = CIRROW_SUCCESS;
    int connect_steps = 0;  // 205 answers before the result
    int connects = 0;
    int disconnects = 0;
    int reads = 0;
    int32_t read_error = CIRROW_SUCCESS;  // returned once queued bytes are gone

private:
    static FakeNetwork *self(Cirrow_Network *n) { return static_cast<FakeNetwork *>(n->state); }

    // A negative steps_left means that no attempt is under way. With connect_steps at 2, two calls
    // answer CIRROW_NETWORK_CONNECTING and the third gives connect_result. The counter connects
    // therefore counts finished attempts, failed ones included.
    int32_t do_connect()
    {
        if (connected) {
            return CIRROW_NETWORK_ALREADY_CONNECTED;
        }
        if (steps_left < 0) {
            steps_left = connect_steps;
        }
        if (steps_left-- > 0) {
            return CIRROW_NETWORK_CONNECTING;
        }
        steps_left = -1;
        ++connects;
        connected = connect_result == CIRROW_SUCCESS;
        return connect_result;
    }

    int32_t do_read(uint8_t *buffer, size_t length, size_t *count)
    {
        *count = 0;
        ++reads;
        if (!connected) {
            return CIRROW_SSL_CONNECTION_CLOSED;
        }
        // Hands out what is queued, even if it is less than asked for; read_error shows up only on
        // a read that gets no bytes.
        while (*count < length && !inbound.empty()) {
            buffer[(*count)++] = inbound.front();
            inbound.pop_front();
        }
        if (*count > 0) {
            return CIRROW_SUCCESS;
        }
        if (read_error != CIRROW_SUCCESS) {
            return read_error;
        }
        return CIRROW_SSL_NOTHING_TO_READ;
    }

    int32_t do_write(const uint8_t *data, size_t length, size_t *count)
    {
        if (!connected) {
            *count = 0;
            return CIRROW_SSL_CONNECTION_NOT_OPEN;
        }
        // An offset is kept instead of an iterator because the insert may move the storage.
        size_t before = written.size();
        written.insert(written.end(), data, data + length);
        *count = length;
        if (responder) {
            pending.insert(pending.end(), written.begin() + long(before), written.end());
            answer_complete_packets();
        }
        return CIRROW_SUCCESS;
    }

    // One write may hold part of a packet or several of them, so this loops until pending no
    // longer starts with a whole packet. By the time the write returns, the replies are already
    // readable.
    void answer_complete_packets()
    {
        for (;;) {
            if (pending.size() < 2) return;
            size_t j = 1;
            uint32_t len = 0, mul = 1;
            bool done = false;
            while (j < pending.size()) {
                uint8_t d = pending[j++];
                len += (d & 0x7F) * mul;
                mul *= 128;
                if (!(d & 0x80)) {
                    done = true;
                    break;
                }
            }
            // Either the length field itself or the body is still incomplete; the bytes wait for
            // the next write.
            if (!done || pending.size() < j + len) return;
            std::vector<uint8_t> packet(pending.begin(), pending.begin() + long(j + len));
            // Removed before the responder runs, so a write made from within it does not deliver
            // the same packet again.
            pending.erase(pending.begin(), pending.begin() + long(j + len));
            responder(*this, packet);
        }
    }

    int steps_left = -1;
    std::vector<uint8_t> pending;
};

// Answers as a well-behaved broker: CONNACK with `connack_code`, PUBACK,
// SUBACK granting `granted`, UNSUBACK, PINGRESP when `answer_pings`.
struct BrokerScript {
    uint8_t connack_code = 0;
    uint8_t granted = 1;
    bool answer_pings = true;
    int pings = 0;

    // The returned function holds a pointer to this script, so the script must outlive the network
    // that uses it. Fields changed later apply from the next packet on.
    FakeNetwork::Responder responder()
    {
        return [this](FakeNetwork &n, const std::vector<uint8_t> &p) {
            uint8_t type = p[0] >> 4;
            size_t var = 2;  // test packets keep their remaining length in one byte
            switch (type) {
            case 1: n.feed({0x20, 0x02, 0x00, connack_code}); break;
            case 3:
                // Only QoS 1 carries this bit among the acknowledged cases here, and its packet id
                // follows the topic. For the topic a/b, topic_len is 3 and the id is at p[7] and
                // p[8].
                if (p[0] & 0x02) {
                    size_t topic_len = size_t(p[var] << 8 | p[var + 1]);
                    n.feed({0x40, 0x02, p[var + 2 + topic_len], p[var + 3 + topic_len]});
                }
                break;
            case 8: n.feed({0x90, 0x03, p[var], p[var + 1], granted}); break;
            case 10: n.feed({0xB0, 0x02, p[var], p[var + 1]}); break;
            case 12:
                ++pings;
                if (answer_pings) n.feed({0xD0, 0x00});
                break;
            default: break;
            }
        };
    }
};

}  // namespace cirrow_test
