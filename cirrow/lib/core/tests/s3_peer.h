#ifndef CIRROW_CORE_TESTS_S3_PEER_H
#define CIRROW_CORE_TESTS_S3_PEER_H

// The S3 side of the transfer tests on loopback: s3rver with a SigV4 check and
// the service's remote signer (tests/data/s3_peer.js), behind nginx TLS with a
// test CA; the signer host and the regional S3 endpoint resolve to nginx
// through the test seams. Header-only, so that the agent's tests share it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "node_peer.h"
#include "peer_support.h"

namespace peers {

constexpr const char *S3_TEST_SIGNER_HOST = "api.cirrow.test";
constexpr const char *S3_TEST_ENDPOINT = "s3.eu-west-2.amazonaws.com";
constexpr const char *S3_TEST_REGION = "eu-west-2";
constexpr const char *S3_TEST_BUCKET = "transfers";
constexpr const char *S3_TEST_IDENTITY = "eu-west-2:0f4c2b7e-identity";
constexpr const char *S3_TEST_FINGERPRINT = "a1:b2:c3:device";
constexpr const char *S3_TEST_ACCESS_KEY = "S3RVER";
constexpr const char *S3_TEST_SECRET = "S3RVER";

// Counts the TLS handshakes the library makes while it lives, from the key
// log: every full or resumed handshake logs its client traffic secret (TLS
// 1.3) or its client random (TLS 1.2) once.
class HandshakeCounter {
public:
    HandshakeCounter() { cirrow_set_tls_keylog_callback(&HandshakeCounter::line, this); }
    ~HandshakeCounter() { cirrow_set_tls_keylog_callback(nullptr, nullptr); }
    HandshakeCounter(const HandshakeCounter &) = delete;
    HandshakeCounter &operator=(const HandshakeCounter &) = delete;
    int count() const { return count_; }
    void reset() { count_ = 0; }

private:
    static void line(const char *text, void *user)
    {
        const std::string l(text);
        if (l.rfind("CLIENT_TRAFFIC_SECRET_0 ", 0) == 0 || l.rfind("CLIENT_RANDOM ", 0) == 0)
            ++static_cast<HandshakeCounter *>(user)->count_;
    }
    int count_ = 0;
};

// One plain HTTP/1.0 exchange with a loopback port (the peer's control side);
// the body of the answer, empty on failure. Bounded by socket time-outs.
inline std::string loopbackHttp(int port, const std::string &method, const std::string &target,
                                const std::string &body = std::string())
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return std::string();
    timeval timeout{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        std::string request = method + " " + target + " HTTP/1.0\r\nHost: control\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < request.size()) {
            ssize_t n = send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        char buffer[16384];
        for (;;) {
            ssize_t n = recv(s, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    close(s);
    size_t head = answer.find("\r\n\r\n");
    return head == std::string::npos ? std::string() : answer.substr(head + 4);
}

// A key as a query value of the control side.
inline std::string encodeKey(const std::string &key)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// A number member of a flat JSON answer ("name":123), or -1.
inline long long jsonNumber(const std::string &json, const std::string &name)
{
    size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos) return -1;
    return std::atoll(json.c_str() + at + name.size() + 3);
}

// A string member of a flat JSON answer, with JSON's escaped quotes undone.
inline std::string jsonString(const std::string &json, const std::string &name)
{
    size_t at = json.find("\"" + name + "\":\"");
    if (at == std::string::npos) return std::string();
    std::string out;
    for (size_t i = at + name.size() + 4; i < json.size() && json[i] != '"'; ++i) {
        if (json[i] == '\\' && i + 1 < json.size()) ++i;
        out += json[i];
    }
    return out;
}

// The number after "name": in a flat JSON object; 0 when it is missing.
inline int jsonPort(const std::string &json, const std::string &name)
{
    const std::string key = "\"" + name + "\":";
    const size_t at = json.find(key);
    return at == std::string::npos ? 0 : std::atoi(json.c_str() + at + key.size());
}

class S3Peer {
public:
    S3Peer() : signerPort_(0), s3Port_(0), log_(dir_.file("peer.log"))
    {
        certificate_ = pki_.issue("s3", std::string("DNS:") + S3_TEST_SIGNER_HOST + ",DNS:" + S3_TEST_ENDPOINT);
        run({"mkdir", "-p", dir_.file("store")}, dir_.file("mkdir.log"));
        useNodeModules();
        node_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"node", std::string(TIRNEL_SOURCE_DIR) + "/cirrow/lib/core/tests/data/s3_peer.js", dir_.file("store"),
                                     "0", "0", S3_TEST_ACCESS_KEY,
                                     S3_TEST_SECRET, S3_TEST_IDENTITY, S3_TEST_FINGERPRINT, S3_TEST_BUCKET,
                                     pki_.file("ca.pem"), S3_TEST_ENDPOINT, dir_.file("ports.json")},
            log_);
        // The peer takes its ports from the system and names them once it
        // listens on both: a port picked here first could be taken by a
        // parallel run before the peer binds it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            const std::string ports = readFile(dir_.file("ports.json"));
            signerPort_ = jsonPort(ports, "signer");
            s3Port_ = jsonPort(ports, "s3");
            if (signerPort_ > 0 && s3Port_ > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (signerPort_ <= 0 || s3Port_ <= 0 || !waitForPort(signerPort_, 15000) || !waitForPort(s3Port_, 15000)) {
            throw std::runtime_error("S3 peer did not start: " + readFile(log_));
        }
        startTls();
        cirrow_set_root_certificates_override(pki_.caPem().c_str());
    }
    ~S3Peer()
    {
        cirrow_set_root_certificates_override(nullptr);
        cirrow_clear_endpoint_overrides();
    }
    S3Peer(const S3Peer &) = delete;
    S3Peer &operator=(const S3Peer &) = delete;

    // Stops the TLS terminator (open connections drop) and starts a new one
    // that both host names resolve to from now on.
    void restartTls()
    {
        nginx_.reset();
        startTls();
    }
    void stopTls() { nginx_.reset(); }

    std::string control(const std::string &query) { return loopbackHttp(signerPort_, "GET", "/control?" + query); }
    // Stored through the reference client; the answer carries "etag" and "ms".
    std::string put(const std::string &key, const std::string &bytes)
    {
        return loopbackHttp(signerPort_, "POST", "/put?key=" + key, bytes);
    }
    std::string putMultipart(const std::string &key, const std::string &bytes, size_t partSize)
    {
        return loopbackHttp(signerPort_, "POST", "/multipart?key=" + key + "&part=" + std::to_string(partSize),
                            bytes);
    }
    std::string head(const std::string &key) { return loopbackHttp(signerPort_, "GET", "/head?key=" + key); }
    std::string get(const std::string &key) { return loopbackHttp(signerPort_, "GET", "/get?key=" + key); }
    // The reference client's download through the TLS terminator, as the library's goes.
    std::string getThroughTls(const std::string &key)
    {
        return loopbackHttp(signerPort_, "GET", "/get?tls=1&key=" + key);
    }
    // The S3 requests seen since the last clear, as the peer's JSON list.
    std::string requests() { return control("") ; }
    void clearRequests() { control("clear=1"); }
    std::string storeFile(const std::string &key) const { return dir_.file("store/" + std::string(S3_TEST_BUCKET) + "/" + key); }
    std::string log() const { return readFile(log_); }

private:
    void startTls()
    {
        const std::string locations =
            "    client_max_body_size 0;\n"
            "    proxy_http_version 1.1;\n"
            "    proxy_set_header Host $http_host;\n"
            "    proxy_request_buffering off;\n"
            "    proxy_buffering off;\n"
            "    location /file_uploads/ { proxy_pass http://127.0.0.1:" + std::to_string(signerPort_) + "; }\n"
            "    location / { proxy_pass http://127.0.0.1:" + std::to_string(s3Port_) + "; }\n";
        nginx_ = std::make_unique<NginxServer>(nginxDir_, certificate_, pki_.keyPath(), locations);
        cirrow_set_endpoint_override(S3_TEST_SIGNER_HOST, "127.0.0.1", static_cast<uint16_t>(nginx_->port()));
        cirrow_set_endpoint_override(S3_TEST_ENDPOINT, "127.0.0.1", static_cast<uint16_t>(nginx_->port()));
        control("tlsPort=" + std::to_string(nginx_->port()));
    }

    TempDir dir_;
    TempDir nginxDir_;
    TestPki pki_;
    std::string certificate_;
    int signerPort_;
    int s3Port_;
    std::string log_;
    std::unique_ptr<ChildProcess> node_;
    std::unique_ptr<NginxServer> nginx_;
};

} // namespace peers

#endif
