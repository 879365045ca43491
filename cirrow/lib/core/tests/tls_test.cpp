/*
 * Drives the TLS client against live peers on the local machine and checks the code and connection
 * state after each outcome. The fixture issues certificates from a test authority and installs
 * that authority as the root override, so ordinary connections succeed. A test builds a network,
 * steps it with connect() until it settles, then reads, writes and disconnects through the
 * function pointers in Cirrow_Network. Peers that stall, stop reading or vanish provoke the
 * time-out and closing paths. Root and endpoint overrides are global, so they are cleared after
 * each fixture test.
 */
#include "core/cacerts.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/response_code.h"

#include "fake_clock.h"
#include "peer_support.h"
#include "raw_tls_peer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Shares one certificate authority across the suite and gives each test its own directory,
// parameters and networks. A test may leave a connection open, since TearDown destroys whatever
// makeNetwork created.
class Tls : public ::testing::Test {
protected:
    // Runs once for the suite, so the authority and the localhost certificate are not made again
    // for each test.
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        localhostCert = pki->issue("localhost", "DNS:localhost,IP:127.0.0.1");
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    // The override wins over the roots passed to makeNetwork, which is why connections with the
    // default cacerts still accept the test certificates. A test about the roots argument itself
    // has to clear the override first.
    void SetUp() override { cirrow_set_root_certificates_override(pki->caPem().c_str()); }
    void TearDown() override
    {
        // Networks go first, while the parameters they were initialised with still exist.
        for (Cirrow_Network &network : networks) {
            cirrow_tls_destroy(&network);
        }
        cirrow_set_root_certificates_override(nullptr);
        cirrow_clear_endpoint_overrides();
    }

    // Initialises a network and returns a pointer that the fixture owns. The host and roots are
    // stored as plain pointers, so their text must outlive the network. Initialisation is expected
    // to succeed even with a null host or null roots; those errors come out of connect().
    Cirrow_Network *makeNetwork(const char *host, int port, uint32_t readMs = 300,
                                uint32_t writeMs = 2000, const char *roots = cacerts,
                                uint32_t connectMs = 2000)
    {
        // Each parameter block has its own heap allocation, so its address holds when the vector
        // grows.
        params.push_back(std::make_unique<Cirrow_TLS_ConnectParams>(Cirrow_TLS_ConnectParams{
            host, static_cast<uint16_t>(port), connectMs, readMs, writeMs, roots}));
        networks.emplace_back();
        Cirrow_Network *network = &networks.back();
        EXPECT_EQ(cirrow_tls_init(network, params.back().get()), 0);
        return network;
    }

    // Steps the connection until it settles, with a bound.
    static int32_t connect(Cirrow_Network *network, int *steps = nullptr)
    {
        // If the ten seconds run out, the result is still CIRROW_NETWORK_CONNECTING, which fails
        // the caller's comparison with a settled code instead of hanging the test.
        const auto end = Clock::now() + std::chrono::seconds(10);
        int32_t result = CIRROW_NETWORK_CONNECTING;
        int count = 0;
        while (result == CIRROW_NETWORK_CONNECTING && Clock::now() < end) {
            result = network->connect(network);
            ++count;
            if (result == CIRROW_NETWORK_CONNECTING) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (steps != nullptr) {
            *steps = count;
        }
        return result;
    }

    std::string log(const char *name) { return dir.file(name); }

    static peers::TestPki *pki;
    static std::string localhostCert;
    peers::TempDir dir;
    std::vector<std::unique_ptr<Cirrow_TLS_ConnectParams>> params;
    // A deque does not move its elements on emplace_back, so pointers handed out earlier stay
    // valid when a test makes a second network.
    std::deque<Cirrow_Network> networks;
};

peers::TestPki *Tls::pki = nullptr;
std::string Tls::localhostCert;

TEST_F(Tls, VerifiesTheNameOrAddressAgainstTheRoots)
{
    // One row per certificate and host pairing. A wildcard must stand for a whole label:
    // f*.cloud.test does not cover foo.cloud.test. With overrideEndpoint set, the host is a
    // made-up name that is redirected to the local server.
    struct Case {
        const char *certificate;
        const char *subjectAltName;
        const char *host;
        bool overrideEndpoint;
        int32_t expected;
    } cases[] = {
        {"dns-and-ip", "DNS:localhost,IP:127.0.0.1", "localhost", false, CIRROW_SUCCESS},
        {"dns-and-ip", "DNS:localhost,IP:127.0.0.1", "127.0.0.1", false, CIRROW_SUCCESS},
        {"ip-only", "IP:127.0.0.1", "127.0.0.1", false, CIRROW_SUCCESS},
        // An IP literal is checked against the address, never the name.
        {"dns-only", "DNS:localhost,DNS:127.0.0.1", "127.0.0.1", false,
         CIRROW_SSL_SERVER_NAME_MISMATCH},
        {"wrong-name", "DNS:other.test", "localhost", false, CIRROW_SSL_SERVER_NAME_MISMATCH},
        {"cloud", "DNS:device.cloud.test", "device.cloud.test", true, CIRROW_SUCCESS},
        {"partial-wildcard", "DNS:f*.cloud.test", "foo.cloud.test", true,
         CIRROW_SSL_SERVER_NAME_MISMATCH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.certificate + std::string(" for ") + c.host);
        std::string certificate = pki->issue(c.certificate, c.subjectAltName);
        peers::TlsEchoServer server(certificate, pki->keyPath(), log("s_server.log"));
        int port = server.port();
        if (c.overrideEndpoint) {
            ASSERT_EQ(cirrow_set_endpoint_override(c.host, "127.0.0.1", static_cast<uint16_t>(port)),
                      0);
            port = 443;
        }
        Cirrow_Network *network = makeNetwork(c.host, port);
        EXPECT_EQ(connect(network), c.expected);
        // A connection that failed verification must not count as connected.
        EXPECT_EQ(network->is_connected(network), c.expected == CIRROW_SUCCESS ? 1 : 0);
    }
}

TEST_F(Tls, BuiltInRootsDoNotTrustTheTestCa)
{
    cirrow_set_root_certificates_override(nullptr);
    peers::TlsEchoServer server(localhostCert, pki->keyPath(), log("s_server.log"));
    Cirrow_Network *network = makeNetwork("localhost", server.port());
    // An untrusted issuer is reported with the same code as a wrong name, so the code alone does
    // not tell the two apart.
    EXPECT_EQ(connect(network), CIRROW_SSL_SERVER_NAME_MISMATCH);
}

TEST_F(Tls, RootTextWithoutEndMarkerIsRefused)
{
    cirrow_set_root_certificates_override(nullptr);
    // Two copies, of which rfind damages only the last: a complete certificate is followed by one
    // without its end marker. The whole text must be refused, not quietly cut down to the first
    // certificate.
    std::string broken = pki->caPem() + pki->caPem();
    broken.erase(broken.rfind("-----END CERTIFICATE-----"));
    peers::TlsEchoServer server(localhostCert, pki->keyPath(), log("s_server.log"));
    Cirrow_Network *network = makeNetwork("localhost", server.port(), 300, 2000, broken.c_str());
    EXPECT_EQ(connect(network), CIRROW_SSL_INVALID_ROOT_CERT);
    Cirrow_Network *missing = makeNetwork("localhost", server.port(), 300, 2000, nullptr);
    // Without an override and without roots there is nothing to verify against, so connecting
    // stops with an argument error.
    EXPECT_EQ(connect(missing), CIRROW_ERROR_NULL_ARGUMENT);
}

TEST(TlsRoots, BuiltInRootsAreTheSixInOrder)
{
    const char *expected[] = {"Amazon Root CA 1",
                              "Amazon Root CA 2",
                              "Amazon Root CA 3",
                              "Amazon Root CA 4",
                              "Starfield Services Root Certificate Authority - G2",
                              "Baltimore CyberTrust Root"};
    // A length of -1 makes OpenSSL measure the text up to its terminator.
    BIO *bio = BIO_new_mem_buf(cacerts, -1);
    std::vector<std::string> names;
    // Each call reads the next certificate and returns null when none is left. Comparing the names
    // as a vector makes an added, removed or reordered root fail the test.
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        char name[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(certificate), NID_commonName, name,
                                  sizeof(name));
        names.push_back(name);
        X509_free(certificate);
    }
    BIO_free(bio);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(Tls, ConnectsStepwiseReadsWritesAndCloses)
{
    std::vector<std::string> keyLog;
    // A lambda without captures converts to a plain C function pointer, so the vector travels
    // through the void pointer argument.
    cirrow_set_tls_keylog_callback(
        [](const char *line, void *lines) {
            static_cast<std::vector<std::string> *>(lines)->push_back(line);
        },
        &keyLog);
    peers::TlsEchoServer server(localhostCert, pki->keyPath(), log("s_server.log"));
    Cirrow_Network *network = makeNetwork("localhost", server.port(), 300);
    int steps = 0;
    ASSERT_EQ(connect(network, &steps), CIRROW_SUCCESS);
    // The callback holds a pointer to the local keyLog, so it is removed as soon as the handshake
    // has produced its lines.
    cirrow_set_tls_keylog_callback(nullptr, nullptr);
    EXPECT_GE(steps, 3); // socket, connect, handshake at least
    EXPECT_FALSE(keyLog.empty());
    // Connecting again while connected is reported with its own code and leaves the connection
    // usable, as the exchange below shows.
    EXPECT_EQ(network->connect(network), CIRROW_NETWORK_ALREADY_CONNECTED);
    EXPECT_EQ(network->is_connected(network), 1);
    EXPECT_EQ(network->is_phy_layer_connected(network), 1);

    const std::string line = "hello\n";
    size_t count = 0;
    ASSERT_EQ(network->write(network, reinterpret_cast<const uint8_t *>(line.data()), line.size(),
                             &count),
              CIRROW_SUCCESS);
    EXPECT_EQ(count, line.size());
    uint8_t buffer[64] = {};
    // More than arrives: the part that came before the read time-out.
    auto start = Clock::now();
    ASSERT_EQ(network->read(network, buffer, sizeof(buffer), &count), CIRROW_SUCCESS);
    // The peer returns the line reversed, which proves that the bytes made the round trip.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), count), "olleh\n");
    // The read time-out is 300 ms; 250 leaves room for timer rounding and for time spent before
    // the wait.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    // Nothing pending: the read time-out, or at once for the fast read.
    EXPECT_EQ(network->read(network, buffer, sizeof(buffer), &count), CIRROW_SSL_NOTHING_TO_READ);
    EXPECT_EQ(count, 0u);
    start = Clock::now();
    EXPECT_EQ(network->fast_read(network, buffer, sizeof(buffer), &count),
              CIRROW_SSL_NOTHING_TO_READ);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250));
    // A request for zero bytes is an error, not an empty success.
    EXPECT_EQ(network->read(network, buffer, 0, &count), CIRROW_ERROR);

    // The peer's clean close: -406, and the connection is gone.
    const std::string close = "CLOSE\n";
    ASSERT_EQ(network->write(network, reinterpret_cast<const uint8_t *>(close.data()),
                             close.size(), &count),
              CIRROW_SUCCESS);
    int32_t result = CIRROW_SSL_NOTHING_TO_READ;
    // The close may arrive after some reads have timed out. Twenty reads of 300 ms limit the wait
    // to about 6 s.
    for (int i = 0; i < 20 && result != CIRROW_SSL_CONNECTION_CLOSED; ++i) {
        result = network->read(network, buffer, sizeof(buffer), &count);
    }
    EXPECT_EQ(result, CIRROW_SSL_CONNECTION_CLOSED);
    EXPECT_EQ(network->is_connected(network), 0);
    // Once the close has been reported, further reads and writes give the general error and not
    // the closing code again.
    EXPECT_EQ(network->read(network, buffer, sizeof(buffer), &count), CIRROW_ERROR);
    EXPECT_EQ(network->write(network, buffer, 1, &count), CIRROW_ERROR);

    // A new connection starts again from a new socket.
    ASSERT_EQ(connect(network), CIRROW_SUCCESS);
    EXPECT_EQ(network->disconnect(network), CIRROW_SUCCESS);
    EXPECT_EQ(network->is_connected(network), 0);
    // Disconnecting twice is allowed, so cleanup code need not know whether the connection is
    // still up.
    EXPECT_EQ(network->disconnect(network), CIRROW_SUCCESS);
}

TEST_F(Tls, RefusedConnectionFailsInTheHandshake)
{
    Cirrow_Network *network = makeNetwork("127.0.0.1", peers::freePort());
    // Nothing listens on the port, yet the refusal shows up in the handshake step and carries its
    // code, not one from the TCP layer.
    EXPECT_EQ(connect(network), CIRROW_SSL_HANDSHAKE_ERROR);
    Cirrow_Network *nameless = makeNetwork(nullptr, 443);
    EXPECT_EQ(connect(nameless), CIRROW_TCP_NO_ENDPOINT);
}

TEST_F(Tls, SilentHandshakeMeetsItsDeadline)
{
    RawTlsPeer peer(RawTlsPeer::StallHandshake, localhostCert, pki->keyPath());
    // Only the connect time-out is shortened to 300 ms. The 5 s limit below is under the 10 s
    // bound of connect(), so passing shows that the network gave up by its own deadline.
    Cirrow_Network *network = makeNetwork("localhost", peer.port(), 300, 2000, cacerts, 300);
    auto start = Clock::now();
    EXPECT_EQ(connect(network), CIRROW_SSL_HANDSHAKE_TIMEOUT);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(network->is_connected(network), 0);
}

TEST_F(Tls, PeerThatStopsReadingGivesRetryThenTimeout)
{
    RawTlsPeer peer(RawTlsPeer::StopReading, localhostCert, pki->keyPath());
    Cirrow_Network *network = makeNetwork("localhost", peer.port(), 300, 2000);
    ASSERT_EQ(connect(network), CIRROW_SUCCESS);
    // Installed after the handshake, so that from here on the write deadline moves only when the
    // test advances the clock.
    FakeClock clock(100000);
    std::vector<uint8_t> chunk(64 * 1024, 'x');
    size_t count = 0;
    size_t total = 0;
    int32_t result = CIRROW_SUCCESS;
    // Writes succeed until the buffers between the two ends are full. The 4000 rounds of 64 KiB
    // cap this at 250 MiB in case the peer keeps reading after all.
    for (int i = 0; i < 4000 && result == CIRROW_SUCCESS; ++i) {
        result = network->write(network, chunk.data(), chunk.size(), &count);
        total += count;
    }
    ASSERT_EQ(result, CIRROW_SSL_WRITE_RETRY);
    // The stalled write may have sent a part; count tells the caller how much, so it can continue
    // from there.
    EXPECT_LT(count, chunk.size());
    EXPECT_GT(total, 0u);
    // The deadline runs from the first stalled write: 1999 ms later it is still a retry, and at
    // 2001 ms it is a time-out. If each call restarted the 2000 ms, the last write would still
    // answer with a retry.
    clock.advanceMs(1999);
    EXPECT_EQ(network->write(network, chunk.data(), chunk.size(), &count), CIRROW_SSL_WRITE_RETRY);
    EXPECT_EQ(count, 0u);
    clock.advanceMs(2);
    EXPECT_EQ(network->write(network, chunk.data(), chunk.size(), &count), CIRROW_SSL_WRITE_TIMEOUT);
}

TEST_F(Tls, ZeroWriteTimeoutTimesOutAtOnce)
{
    RawTlsPeer peer(RawTlsPeer::StopReading, localhostCert, pki->keyPath());
    Cirrow_Network *network = makeNetwork("localhost", peer.port(), 300, 0);
    ASSERT_EQ(connect(network), CIRROW_SUCCESS);
    std::vector<uint8_t> chunk(64 * 1024, 'x');
    size_t count = 0;
    int32_t result = CIRROW_SUCCESS;
    for (int i = 0; i < 4000 && result == CIRROW_SUCCESS; ++i) {
        result = network->write(network, chunk.data(), chunk.size(), &count);
    }
    // With a limit of 0 the first write that stalls has already used up its time, so no retry code
    // comes before the time-out.
    EXPECT_EQ(result, CIRROW_SSL_WRITE_TIMEOUT);
}

TEST_F(Tls, PeerVanishingWithoutCloseNotifyReadsAsClosed)
{
    RawTlsPeer peer(RawTlsPeer::CloseWithoutNotify, localhostCert, pki->keyPath());
    Cirrow_Network *network = makeNetwork("localhost", peer.port(), 1000);
    ASSERT_EQ(connect(network), CIRROW_SUCCESS);
    uint8_t buffer[16];
    size_t count = 0;
    int32_t result = CIRROW_SSL_NOTHING_TO_READ;
    for (int i = 0; i < 10 && result == CIRROW_SSL_NOTHING_TO_READ; ++i) {
        result = network->read(network, buffer, sizeof(buffer), &count);
    }
    // A TCP end without the TLS closing message gives the same code as a clean close, so callers
    // handle both in one place.
    EXPECT_EQ(result, CIRROW_SSL_CONNECTION_CLOSED);
    EXPECT_EQ(network->is_connected(network), 0);
}

namespace {
// volatile sig_atomic_t is the type that a signal handler may write portably while the main code
// reads it.
volatile sig_atomic_t pipeSignals = 0;
void countPipeSignal(int) { ++pipeSignals; }
}  // namespace

// Writing to a peer that has gone away fails with a code; no SIGPIPE reaches
// the host, whose handler, mask and pending set stay as they were.
TEST_F(Tls, WritesToAVanishedPeerRaiseNoSigpipe)
{
    struct sigaction counting {}, previous {};
    // The default action of SIGPIPE ends the process; a counting handler turns a stray signal into
    // a failed check.
    counting.sa_handler = countPipeSignal;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &counting, &previous), 0);
    sigset_t maskBefore, maskAfter, pending;
    // With a null new set this only reads the current mask.
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    pipeSignals = 0;

    RawTlsPeer peer(RawTlsPeer::CloseWithoutNotify, localhostCert, pki->keyPath());
    Cirrow_Network *network = makeNetwork("localhost", peer.port(), 300, 2000);
    ASSERT_EQ(connect(network), CIRROW_SUCCESS);
    std::vector<uint8_t> chunk(16 * 1024, 'x');
    // The first write meets the peer's reset, the later ones a dead socket.
    int32_t result = CIRROW_SUCCESS;
    for (int i = 0; i < 20 && network->is_connected(network); ++i) {
        size_t count = 0;
        result = network->write(network, chunk.data(), chunk.size(), &count);
        // Gives the peer's reset time to arrive, so that a later write meets the dead socket.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(result == CIRROW_SSL_CONNECTION_CLOSED || result == CIRROW_SSL_WRITE_ERROR) << result;
    // Disconnecting may write to the dead socket too, so it happens while the counting handler is
    // still installed.
    network->disconnect(network);

    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    // A signal that was blocked and never delivered would escape the counter but show up here as
    // pending.
    sigpending(&pending);
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(pipeSignals, 0);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    EXPECT_EQ(sigismember(&maskAfter, SIGPIPE), sigismember(&maskBefore, SIGPIPE));
}

TEST(TcpSocket, ArgumentChecks)
{
    // Any value other than -1 stands for a socket already held; creating refuses it, since
    // overwriting the variable would lose that descriptor.
    int descriptor = 5;
    EXPECT_EQ(cirrow_create_tcp_socket(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_create_tcp_socket(&descriptor), CIRROW_ERROR_INVALID_ARGUMENT);
    descriptor = -1;
    EXPECT_EQ(cirrow_poll_tcp_socket(nullptr, 1, 0), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_poll_tcp_socket(&descriptor, 1, 0), CIRROW_ERROR_INVALID_ARGUMENT);
    // Closing a variable that holds -1 reports -1, while a null pointer counts as nothing to do
    // and gives 0.
    EXPECT_EQ(cirrow_close_tcp_socket(&descriptor), -1);
    EXPECT_EQ(cirrow_close_tcp_socket(nullptr), 0);
    ASSERT_EQ(cirrow_create_tcp_socket(&descriptor), CIRROW_SUCCESS);
    EXPECT_EQ(cirrow_poll_tcp_socket(&descriptor, 4, 0), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(cirrow_poll_tcp_socket(&descriptor, 0, 0), CIRROW_SUCCESS);
    struct addrinfo *list = nullptr;
    // The address list is still empty, so there is nothing to connect to and the call returns 1.
    EXPECT_EQ(cirrow_connect_tcp_socket(&descriptor, &list, 1), 1);
    EXPECT_EQ(cirrow_getaddrinfo(nullptr, &list), 1);
    EXPECT_EQ(cirrow_close_tcp_socket(&descriptor), 0);
    // Closing puts -1 back, the state that cirrow_create_tcp_socket asks for, so the variable can
    // be used again.
    EXPECT_EQ(descriptor, -1);
    Cirrow_ConnectionSteps steps;
    EXPECT_EQ(cirrow_tls_init_connection_data(&steps, &descriptor, "h", 1, nullptr, nullptr,
                                              nullptr),
              CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_tls_connect_nonblocking(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_tls_connect(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    // A zeroed network is a valid pointer without connection data, so it gets the invalid-argument
    // code where a null pointer gets the null-argument one.
    Cirrow_Network empty{};
    EXPECT_EQ(cirrow_tls_connect(&empty), CIRROW_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(cirrow_tls_disconnect(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
}

} // namespace
