/*
 * Serves a single TLS connection on a loopback port from a background thread and then misbehaves
 * as the mode asks. The constructor binds and listens before the thread starts, so a client can
 * connect as soon as it has port(). The thread checks stop_ in 10 ms steps while it waits for a
 * client or holds a connection open, and gives up 20 seconds after it started. The destructor sets
 * stop_ and joins before it closes the listener, because the thread still uses that socket and the
 * strings.
 */
#include "raw_tls_peer.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

RawTlsPeer::RawTlsPeer(Mode mode, const std::string &certificate, const std::string &key,
                       const std::string &response)
    : mode_(mode), certificate_(certificate), key_(key), response_(response)
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    // Accepted sockets inherit this small buffer, so under StopReading the client's writes stall
    // after little data. It is set before listen() so that it already limits the window offered in
    // the TCP handshake.
    setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        listen(listener_, 4) != 0) {
        throw std::runtime_error("raw TLS peer cannot listen");
    }
    // The port was left at 0, so bind() took a free one from the system; getsockname() reads it
    // back.
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&RawTlsPeer::serve, this);
}

RawTlsPeer::~RawTlsPeer()
{
    stop_ = true;
    thread_.join();
    close(listener_);
}

void RawTlsPeer::serve()
{
    // The client may close first; a write then must not end the test run.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waitUntilStopped = [&] {
        while (!stop_ && std::chrono::steady_clock::now() < end) {
            poll(nullptr, 0, 10);
        }
    };
    pollfd waiting{listener_, POLLIN, 0};
    while (!stop_ && poll(&waiting, 1, 10) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            return;
        }
    }
    if (stop_) {
        return;
    }
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) {
        return;
    }
    if (mode_ == StallHandshake) {
        waitUntilStopped();
        close(connection);
        return;
    }
    SSL_CTX *context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(context, certificate_.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(context, key_.c_str(), SSL_FILETYPE_PEM);
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, connection);
    timeval limit{5, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    if (SSL_accept(ssl) == 1) {
        if (mode_ == RespondThenWait || mode_ == RespondThenClose) {
            std::string head;
            char byte = 0;
            // Reading one byte at a time stops exactly at the blank line. A head without one ends
            // at 65536 bytes, on a read error or after 5 silent seconds, and the response is sent
            // even then.
            while (head.size() < 65536 && head.find("\r\n\r\n") == std::string::npos &&
                   SSL_read(ssl, &byte, 1) == 1) {
                head += byte;
            }
            SSL_write(ssl, response_.data(), static_cast<int>(response_.size()));
        }
        if (mode_ == StopReading || mode_ == RespondThenWait) {
            waitUntilStopped();
        }
        // CloseWithoutNotify: the socket goes away without a TLS shutdown.
    }
    SSL_free(ssl);
    close(connection);
    SSL_CTX_free(context);
}
