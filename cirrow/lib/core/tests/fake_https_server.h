#ifndef CIRROW_CORE_TESTS_FAKE_HTTPS_SERVER_H
#define CIRROW_CORE_TESTS_FAKE_HTTPS_SERVER_H

// An HTTPS server on 127.0.0.1 inside the test process, one request per
// connection, answering through a handler: the stand-in for the cloud
// service's device API and for Cognito in the client tests.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cirrow_test {

struct HttpRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order, names as sent
    std::string body;
    std::string header(const std::string &name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class FakeHttpsServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;
    FakeHttpsServer(const std::string &certificate, const std::string &key, Handler handler);
    ~FakeHttpsServer();
    FakeHttpsServer(const FakeHttpsServer &) = delete;
    FakeHttpsServer &operator=(const FakeHttpsServer &) = delete;

    int port() const { return port_; }
    std::vector<HttpRequest> requests() const;

private:
    void serve();
    void handle(int fd);

    std::string certificate_;
    std::string key_;
    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
    std::thread thread_;
};

}  // namespace cirrow_test

#endif
