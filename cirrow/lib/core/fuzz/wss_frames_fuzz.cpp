// What the message broker sends over the WebSocket once the upgrade is done,
// read by the transport as the MQTT client reads it. A TLS server on
// loopback, under the broker's name, answers the client's upgrade for its
// key and then its first packet with the input after the first byte, and
// closes. The first byte picks how many bytes each read asks for. The
// transport may hand on no more than was asked for, nor more than was sent,
// and must end once the connection has.

#include "core/encoding.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"
#include "core/wss.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

const char kBroker[] = "broker.fuzz.test";

class Broker
{
public:
    Broker()
    {
        makeIdentity();
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
        m_thread.detach();
    }

    uint16_t port() const { return m_port; }
    const std::string &certificate() const { return m_certificatePem; }

    void setAnswer(const uint8_t *data, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answer.assign(reinterpret_cast<const char *>(data), size);
    }

private:
    // One self-signed certificate under the broker's name, trusted by the client as its root.
    void makeIdentity()
    {
        EVP_PKEY *key = EVP_EC_gen("P-256");
        X509 *cert = X509_new();
        if (key == nullptr || cert == nullptr)
            abort();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(kBroker), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        const std::string san = std::string("DNS:") + kBroker;
        for (const auto &extension : {std::make_pair(NID_subject_alt_name, san.c_str()),
                                      std::make_pair(NID_basic_constraints, "critical,CA:TRUE")}) {
            X509_EXTENSION *made = X509V3_EXT_conf_nid(nullptr, &context, extension.first, extension.second);
            if (made == nullptr || !X509_add_ext(cert, made, -1))
                abort();
            X509_EXTENSION_free(made);
        }
        if (!X509_sign(cert, key, EVP_sha256()))
            abort();
        BIO *pem = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(pem, cert);
        char *text = nullptr;
        const long length = BIO_get_mem_data(pem, &text);
        m_certificatePem.assign(text, size_t(length));
        BIO_free(pem);
        m_context = SSL_CTX_new(TLS_server_method());
        if (m_context == nullptr || SSL_CTX_use_certificate(m_context, cert) != 1 ||
            SSL_CTX_use_PrivateKey(m_context, key) != 1)
            abort();
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    void serve()
    {
        // The client may close first; a write then must not end the run.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        for (;;) {
            const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                ::poll(nullptr, 0, 10);
                continue;
            }
            timeval limit{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            const int noDelay = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                answer = m_answer;
            }
            SSL *ssl = SSL_new(m_context);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1)
                answerUpgrade(ssl, answer);
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ::close(fd);
        }
    }

    static void answerUpgrade(SSL *ssl, const std::string &frames)
    {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            const int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0)
                return;
            head.append(buffer, size_t(n));
        }
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const std::string field = "\r\nsec-websocket-key: ";
        const size_t at = lower.find(field);
        if (at == std::string::npos)
            return;
        const size_t start = at + field.size();
        const std::string key = head.substr(start, head.find("\r\n", start) - start) + CIRROW_WSS_GUID;
        uint8_t digest[20];
        cirrow_sha1(key.data(), key.size(), digest);
        char encoded[32];
        char *out = encoded;
        size_t length = sizeof encoded - 1;
        if (cirrow_base64_encode(digest, sizeof digest, &out, &length) != 0)
            return;
        const std::string response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Accept: " +
                                     std::string(encoded, length) + "\r\nSec-WebSocket-Protocol: " +
                                     CIRROW_WSS_SUBPROTOCOL + "\r\n\r\n";
        // A broker speaks only after the client's first packet.
        if (SSL_write(ssl, response.data(), int(response.size())) <= 0 || SSL_read(ssl, buffer, sizeof buffer) <= 0)
            return;
        if (!frames.empty())
            SSL_write(ssl, frames.data(), int(frames.size()));
    }

    SSL_CTX *m_context = nullptr;
    std::string m_certificatePem;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::mutex m_mutex;
    std::string m_answer;
    std::thread m_thread;
};

Broker &broker()
{
    static Broker *instance = [] {
        auto *made = new Broker;
        cirrow_set_root_certificates_override(made->certificate().c_str());
        if (cirrow_set_endpoint_override(kBroker, "127.0.0.1", made->port()) != 0)
            abort();
        return made;
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1u << 16)
        return 0;
    Broker &peer = broker();
    peer.setAnswer(data + 1, size - 1);
    const size_t ask = data[0] == 0 ? CIRROW_WSS_RING_SIZE - 1 : data[0];
    const Cirrow_WSS_ConnectParams params{kBroker, 443,          2000,    200,     2000, nullptr, "eu-west-1",
                                          "AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "token"};
    Cirrow_Network network{};
    if (cirrow_wss_init(&network, &params) != 0)
        abort();
    // The upgrade does not depend on the input; on a loaded machine it may time out, which reads nothing.
    const uint8_t hello[] = {0x10, 0x0c, 0x00, 0x04, 'M', 'Q', 'T', 'T', 0x04, 0x02, 0x00, 0x3c, 0x00, 0x00};
    size_t sent = 0;
    if (network.connect(&network) != CIRROW_SUCCESS ||
        network.write(&network, hello, sizeof hello, &sent) != CIRROW_SUCCESS) {
        network.destroy(&network);
        return 0;
    }
    static uint8_t buffer[CIRROW_WSS_RING_SIZE];
    size_t total = 0;
    // Every read either hands on bytes or ends: the server has closed, so nothing may wait for ever.
    for (int read = 0; read < 4096; ++read) {
        size_t got = 0;
        const int32_t rc = network.read(&network, buffer, ask, &got);
        if (got > ask)
            abort();
        total += got;
        if (rc != CIRROW_SUCCESS && rc != CIRROW_SSL_NOTHING_TO_READ)
            break;
        if (total > size)
            abort();
    }
    network.destroy(&network);
    return 0;
}
