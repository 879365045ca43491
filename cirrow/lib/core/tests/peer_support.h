#ifndef CIRROW_CORE_TESTS_PEER_SUPPORT_H
#define CIRROW_CORE_TESTS_PEER_SUPPORT_H

// Loopback peers for the transport tests: a temporary folder, a test CA with
// leaf certificates, child processes (openssl s_server, nginx) on free ports.

#include <string>
#include <vector>

#include <sys/types.h>

namespace peers {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);
// Runs a command to completion; its output goes to the log. True on exit 0.
bool run(const std::vector<std::string> &argv, const std::string &log);

// A test CA in its own folder; leaves share one EC key.
class TestPki {
public:
    TestPki();
    const std::string &caPem() const { return caPem_; }
    const std::string &keyPath() const { return keyPath_; }
    // Issues a leaf for the subjectAltName text ("DNS:localhost,IP:127.0.0.1").
    std::string issue(const std::string &name, const std::string &subjectAltName);
    std::string file(const std::string &name) const { return dir_.file(name); }

private:
    TempDir dir_;
    std::string caPem_;
    std::string keyPath_;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const std::vector<std::string> &argv, const std::string &log);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    void start(const std::vector<std::string> &argv, const std::string &log);
    void stop();
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A port that was free a moment ago on 127.0.0.1.
int freePort();
// Waits (bounded) until something accepts TCP connections on 127.0.0.1:port.
bool waitForPort(int port, int timeoutMs = 5000);

// openssl s_server in reverse-echo mode ("CLOSE" ends the connection cleanly).
class TlsEchoServer {
public:
    TlsEchoServer(const std::string &certificate, const std::string &key, const std::string &log);
    int port() const { return port_; }

private:
    int port_;
    ChildProcess process_;
};

// nginx with TLS on a free port, serving the given server-block text (its
// locations) from the folder root.
class NginxServer {
public:
    NginxServer(const TempDir &dir, const std::string &certificate, const std::string &key,
                const std::string &locations);
    int port() const { return port_; }

private:
    int port_;
    ChildProcess process_;
};

} // namespace peers

#endif
