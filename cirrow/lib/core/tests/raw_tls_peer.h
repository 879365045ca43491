#ifndef CIRROW_CORE_TESTS_RAW_TLS_PEER_H
#define CIRROW_CORE_TESTS_RAW_TLS_PEER_H

// A misbehaving TLS server inside the test process, for the cases a real
// server will not do on demand: never answering the handshake, never reading,
// vanishing without close_notify.

#include <atomic>
#include <string>
#include <thread>

class RawTlsPeer {
public:
    enum Mode { StallHandshake, StopReading, CloseWithoutNotify, RespondThenWait, RespondThenClose };
    // The respond modes read one request head, send the canned response, then
    // stay silent or vanish without close_notify.
    RawTlsPeer(Mode mode, const std::string &certificate, const std::string &key,
               const std::string &response = std::string());
    ~RawTlsPeer();
    RawTlsPeer(const RawTlsPeer &) = delete;
    RawTlsPeer &operator=(const RawTlsPeer &) = delete;
    int port() const { return port_; }

private:
    void serve();
    Mode mode_;
    std::string certificate_;
    std::string key_;
    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

#endif
