/*
 * Runs a small TLS server on a background thread so that client code can be tested over real
 * sockets. The constructor binds and listens before it starts the thread, which polls for
 * connections and serves them one after another. On each connection the decrypted bytes are
 * gathered until a request is complete, then split up, recorded, given to the handler and
 * answered. The recorded requests are shared between threads under mutex_, and stop_ tells the
 * thread to end.
 */
#include "fake_https_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>

namespace cirrow_test {

namespace {

const char *reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

std::string lower(std::string text)
{
    // tolower is undefined for negative values, so each char passes through unsigned char first.
    for (auto &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Case is ignored and the first match wins. A missing header and a header with an empty value both
// give an empty string.
std::string HttpRequest::header(const std::string &name) const
{
    for (const auto &h : headers) {
        if (lower(h.first) == lower(name)) return h.second;
    }
    return std::string();
}

FakeHttpsServer::FakeHttpsServer(const std::string &certificate, const std::string &key, Handler handler)
    : certificate_(certificate), key_(key), handler_(std::move(handler))
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    // The port stays zero from the initialiser, so the kernel picks a free one, and getsockname
    // below reads it back for port().
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 || listen(listener_, 8) != 0) {
        throw std::runtime_error("fake HTTPS server: cannot listen");
    }
    socklen_t length = sizeof(address);
    getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeHttpsServer::~FakeHttpsServer()
{
    // The thread uses listener_ until join returns, so the socket is closed last.
    stop_ = true;
    thread_.join();
    close(listener_);
}

std::vector<HttpRequest> FakeHttpsServer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FakeHttpsServer::serve()
{
    // A client that has given up must not end the test process through this thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
        // The 50 ms limit lets the loop check stop_ again even when no client connects.
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd >= 0) {
            handle(fd);
            close(fd);
        }
    }
}

void FakeHttpsServer::handle(int fd)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_file(ctx, certificate_.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, key_.c_str(), SSL_FILETYPE_PEM);
    SSL *ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    // Set before the handshake, so a silent client makes a read fail after two seconds instead of
    // holding up this thread and the join in the destructor.
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (SSL_accept(ssl) == 1) {
        std::string data;
        char chunk[4096];
        size_t head_end = std::string::npos;
        size_t content_length = 0;
        bool complete = false;
        while (!complete && !stop_) {
            int n = SSL_read(ssl, chunk, sizeof(chunk));
            if (n <= 0) break;
            data.append(chunk, size_t(n));
            if (head_end == std::string::npos && (head_end = data.find("\r\n\r\n")) != std::string::npos) {
                std::string head = lower(data.substr(0, head_end));
                // The leading line break keeps the search from matching inside the request line or
                // a longer header name. The searched text is 17 characters long, so stoul starts
                // right at the value.
                size_t at = head.find("\r\ncontent-length:");
                if (at != std::string::npos) content_length = std::stoul(head.substr(at + 17));
            }
            // With head_end at 40 and a 5-byte body, 49 bytes are needed: 40, the 4 of the blank
            // line, and 5.
            complete = head_end != std::string::npos && data.size() >= head_end + 4 + content_length;
        }
        if (complete) {
            HttpRequest request;
            std::string head = data.substr(0, head_end);
            size_t line_end = head.find("\r\n");
            std::string first = head.substr(0, line_end);
            size_t sp1 = first.find(' '), sp2 = first.rfind(' ');
            request.method = first.substr(0, sp1);
            request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
            size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
            while (pos < head.size()) {
                size_t end = head.find("\r\n", pos);
                // The last header has no line break after it, because head was cut just before the
                // blank line.
                if (end == std::string::npos) end = head.size();
                std::string line = head.substr(pos, end - pos);
                size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    while (!value.empty() && value[0] == ' ') value.erase(0, 1);
                    request.headers.emplace_back(line.substr(0, colon), value);
                }
                pos = end + 2;
            }
            request.body = data.substr(head_end + 4, content_length);
            {
                // Recorded before the answer goes out, so a client that has its response also
                // finds its request in requests(). The lock ends before the handler runs, so a
                // handler may call requests() itself.
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            HttpResponse response = handler_(request);
            std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
            for (const auto &h : response.headers) out += h.first + ": " + h.second + "\r\n";
            out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
            out += response.body;
            SSL_write(ssl, out.data(), int(out.size()));
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    // OpenSSL keeps its error queue per thread; a failed handshake must not leave entries for the
    // next connection.
    ERR_clear_error();
}

}  // namespace cirrow_test
