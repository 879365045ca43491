/*
 * Gives tests temporary folders, child processes, certificates and local servers built from the
 * openssl and nginx programs. Everything started here goes through spawn, which sends a child's
 * output to a log file; run waits for the child, while ChildProcess keeps it running until it is
 * stopped. Servers take a free loopback port, start, and are polled until they accept connections.
 * If that fails, the constructor throws with the log text in the message.
 */
#include "peer_support.h"


#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

// Passed to each child, so a variable set with setenv beforehand reaches it.
extern char **environ;

namespace peers {

TempDir::TempDir()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char pattern[] = "/tmp/cirrowcore-test-XXXXXX";
    char *made = mkdtemp(pattern);
    if (made == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = made;
}

// Deletes the folder with all its contents, so whatever uses files in it must be finished first.
// The path is a single argument and no shell is involved.
TempDir::~TempDir() { run({"rm", "-rf", path_}, "/dev/null"); }

// A file that cannot be opened reads as empty text.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Returns the process id, or -1 when the child could not be started. The caller has to wait for
// the child.
static pid_t spawn(const std::vector<std::string> &argv, const std::string &log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending lets several commands share one log without erasing each other's output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Has to follow the opening of descriptor 1, since it sends errors to wherever 1 points by
    // then.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> args;
    for (const std::string &arg : argv) {
        // The pointers borrow from argv, which outlives the call; the list must end with a null
        // pointer.
        args.push_back(const_cast<char *>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool run(const std::vector<std::string> &argv, const std::string &log)
{
    pid_t pid = spawn(argv, log);
    if (pid <= 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as failed, as does a nonzero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes a self-signed CA, valid for two days, and one separate key that every certificate from
// issue shares. The second command runs only if the first succeeded.
TestPki::TestPki()
{
    const std::string log = dir_.file("pki.log");
    keyPath_ = dir_.file("leaf.key");
    bool made =
        run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-keyout", dir_.file("ca.key"), "-out", dir_.file("ca.pem"), "-days", "2",
             "-subj", "/CN=Cirrow Test Root CA", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
            log) &&
        run({"openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-out", keyPath_},
            log);
    if (!made) {
        throw std::runtime_error("openssl could not make the test CA: " + readFile(log));
    }
    caPem_ = readFile(dir_.file("ca.pem"));
}

// Returns the path of the certificate, not its text. The name serves as common name and as file
// name, so issuing the same name again overwrites the earlier files. The alternative name uses
// openssl syntax, for example "DNS:localhost".
std::string TestPki::issue(const std::string &name, const std::string &subjectAltName)
{
    const std::string log = dir_.file("pki.log");
    const std::string csr = dir_.file(name + ".csr");
    const std::string ext = dir_.file(name + ".ext");
    const std::string pem = dir_.file(name + ".pem");
    writeFile(ext, "subjectAltName=" + subjectAltName + "\nbasicConstraints=CA:FALSE\n");
    bool made = run({"openssl", "req", "-new", "-key", keyPath_, "-subj", "/CN=" + name, "-out", csr},
                    log) &&
                run({"openssl", "x509", "-req", "-in", csr, "-CA", dir_.file("ca.pem"), "-CAkey",
                     dir_.file("ca.key"), "-CAcreateserial", "-days", "2", "-extfile", ext, "-out",
                     pem},
                    log);
    if (!made) {
        throw std::runtime_error("openssl could not issue " + name + ": " + readFile(log));
    }
    return pem;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const std::string &log)
    : pid_(spawn(argv, log))
{
}

ChildProcess::~ChildProcess() { stop(); }

void ChildProcess::start(const std::vector<std::string> &argv, const std::string &log)
{
    // The old child is stopped first; overwriting its id would leave it running with nobody to
    // wait for it.
    stop();
    pid_ = spawn(argv, log);
}

void ChildProcess::stop()
{
    // Makes repeated calls harmless and keeps -1 away from kill, where it would address every
    // process the user may signal.
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    int status = 0;
    // Allows about two seconds (200 times 10 ms) for a clean exit before SIGKILL. waitpid also
    // collects the exit status, so no zombie remains.
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

int freePort()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back. Closing the
    // socket releases the port for the server to bind.
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

bool waitForPort(int port, int timeoutMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Each attempt needs a new socket, because one whose connect failed cannot be reused
        // portably.
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        bool up = connect(s, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
        close(s);
        if (up) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// port_ must be declared before process_, whose arguments read it. With -rev the server sends each
// line back reversed: "abc" returns as "cba".
TlsEchoServer::TlsEchoServer(const std::string &certificate, const std::string &key,
                             const std::string &log)
    : port_(freePort()),
      process_({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_), "-cert",
                certificate, "-key", key, "-rev", "-quiet"},
               log)
{
    if (!waitForPort(port_)) {
        throw std::runtime_error("openssl s_server did not start: " + readFile(log));
    }
}

static std::string nginxConfig(const TempDir &dir, int port, const std::string &certificate,
                               const std::string &key, const std::string &locations)
{
    const std::string root = dir.path();
    std::string config;
    // In the foreground and as a single process, nginx keeps the process id that was spawned, so
    // stopping that id stops the server.
    config += "daemon off;\nmaster_process off;\nworker_processes 1;\n";
    config += "pid " + root + "/nginx.pid;\nerror_log " + root + "/nginx-error.log;\n";
    config += "events { worker_connections 64; }\n";
    config += "http {\n  access_log off;\n  default_type text/html;\n";
    // Keeps nginx's working folders inside the test folder, for example "proxy_temp_path
    // <root>/proxy;", so no system folder has to be writable.
    for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        config += std::string("  ") + temp + "_temp_path " + root + "/" + temp + ";\n";
    }
    config += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " ssl;\n";
    config += "    ssl_certificate " + certificate + ";\n    ssl_certificate_key " + key + ";\n";
    // The locations text goes into the server block unchanged, so it must hold complete nginx
    // directives.
    config += "    root " + root + ";\n" + locations + "  }\n}\n";
    return config;
}

// The configuration points into dir, so that folder must outlive the server. It is written before
// nginx starts, as nginx reads it at startup.
NginxServer::NginxServer(const TempDir &dir, const std::string &certificate,
                         const std::string &key, const std::string &locations)
    : port_(freePort())
{
    const std::string config = dir.file("nginx.conf");
    writeFile(config, nginxConfig(dir, port_, certificate, key, locations));
    process_.start({"nginx", "-p", dir.path(), "-c", config}, dir.file("nginx.log"));
    if (!waitForPort(port_)) {
        throw std::runtime_error("nginx did not start: " + readFile(dir.file("nginx.log")) +
                                 readFile(dir.file("nginx-error.log")));
    }
}

} // namespace peers
