/*
 * Drives the WebSocket transport over real TLS against a Node peer on the loopback interface. The
 * fixture creates a certificate authority once, trusts it for each test and undoes the global
 * overrides afterwards. A test starts a WssPeer in some answer mode, which redirects the host name
 * to the peer's port, then calls connect, send and receive. The peer logs the requests,
 * signatures, keys and messages it saw, and the tests compare those lines with what the client
 * returned. The peer must therefore exist before connect is called.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/http_date.h"
#include "core/platform/OpenSSL/crypto.h"
#include "core/platform/OpenSSL/tls.h"
#include "core/platform/posix/tcp_socket.h"
#include "core/encoding.h"
#include "core/response_code.h"
#include "core/wss.h"
#include "node_peer.h"
#include "peer_support.h"

namespace {

const char kHost[] = "iot.cirrow.test";
const char kSecret[] = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
// The slash, plus and equals signs need percent escapes in the query, which the presigned URL is
// checked for below.
const char kToken[] = "tok/en+x=";

// The Node WebSocket-over-TLS peer, which checks the presigned request with
// the reference signer, in one of its answer modes.
struct WssPeer : NodePeer {
    WssPeer(peers::TestPki &pki, const std::string &certificate, const std::string &mode,
            const std::string &secret = kSecret)
        : NodePeer("wss_peer.js", {certificate, pki.keyPath(), secret, mode})
    {
        // The port is known once the base class has started the peer, so the redirect is set in
        // the constructor body. The client goes on using kHost for signing and for the certificate
        // name while its socket reaches 127.0.0.1.
        EXPECT_EQ(cirrow_set_endpoint_override(kHost, "127.0.0.1", port()), 0);
    }
};

class Wss : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, hence the static members. The certificate
    // names kHost as its DNS entry, matching the host the client asks for.
    static void SetUpTestSuite()
    {
        pki = new peers::TestPki();
        certificate = pki->issue("iot", std::string("DNS:") + kHost);
    }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void SetUp() override
    {
        cirrow_set_root_certificates_override(pki->caPem().c_str());
        cirrow_set_global_time_offset(0);
    }
    void TearDown() override
    {
        // Objects local to a test body are gone before TearDown runs, so the peer has already been
        // destroyed when the network is. The flag keeps destroy away from a network that was never
        // initialised or that the test destroyed itself.
        if (initialised) cirrow_wss_destroy(&network);
        cirrow_set_root_certificates_override(nullptr);
        cirrow_clear_endpoint_overrides();
        cirrow_set_global_time_offset(0);
    }
    // Sets up the network and returns the code of the connection attempt, so tests can expect
    // failures too. A null token leaves the security token out of the request. The parameters are
    // a member, so the pointer given to init stays valid as long as the network does.
    int32_t connect(const char *token = kToken)
    {
        params = {kHost, 443, 2000, 100, 2000, nullptr, "eu-west-2", "AKID/EXAMPLE", kSecret, token};
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(cirrow_wss_init(&network, &params), 0);
        initialised = true;
        return network.connect(&network);
    }
    // Requires the whole text to be accepted in one write. A failing ASSERT leaves just this
    // helper; the calling test carries on.
    void send(const std::string &data)
    {
        size_t n = 0;
        ASSERT_EQ(network.write(&network, reinterpret_cast<const uint8_t *>(data.data()), data.size(), &n), 0);
        ASSERT_EQ(n, data.size());
    }
    // Reads exactly n bytes with a bound on the attempts.
    std::string receive(size_t n, int32_t *code = nullptr)
    {
        std::string out(n, '\0');
        int32_t rc = CIRROW_ERROR;
        for (int attempt = 0; attempt < 50; ++attempt) {
            size_t got = 0;
            rc = network.read(&network, reinterpret_cast<uint8_t *>(&out[0]), n, &got);
            // Having nothing to read yet is the one code worth another attempt. Any other code,
            // success or error, ends the loop, and after 50 empty attempts that code itself is
            // reported.
            if (rc != CIRROW_SSL_NOTHING_TO_READ) {
                out.resize(got);
                break;
            }
        }
        if (code) *code = rc;
        // Failures come back as an empty string, so a test that needs the reason passes the code
        // pointer.
        return rc == CIRROW_SUCCESS ? out : std::string();
    }

    static peers::TestPki *pki;
    static std::string certificate;
    Cirrow_WSS_ConnectParams params{};
    Cirrow_Network network{};
    bool initialised = false;
};

peers::TestPki *Wss::pki = nullptr;
std::string Wss::certificate;

TEST_F(Wss, PresignedHandshakeThenMaskedBinaryEcho)
{
    WssPeer peer(*pki, certificate, "ok");
    ASSERT_EQ(connect(), CIRROW_SUCCESS) << peer.log();
    EXPECT_EQ(network.is_connected(&network), 1);
    EXPECT_EQ(network.is_phy_layer_connected(&network), 1);

    const std::vector<std::string> requests = peer.lines("request ");
    ASSERT_EQ(requests.size(), 1u);
    const std::string &url = requests[0];
    const size_t q = url.find('?');
    ASSERT_EQ(url.substr(0, q), "1 /mqtt");
    const std::string query = url.substr(q + 1);
    const char *order[] = {"X-Amz-Algorithm=AWS4-HMAC-SHA256&", "X-Amz-Credential=AKID%2FEXAMPLE%2F",
                           "&X-Amz-Date=", "&X-Amz-Expires=86400&X-Amz-SignedHeaders=host&X-Amz-Signature=",
                           "&X-Amz-Security-Token=tok%2Fen%2Bx%3D"};
    // Each part is searched for from the end of the one before, which fixes their order while
    // leaving the date and the signature value open. Ending exactly at the query's size shows that
    // the security token comes last, after the signature.
    size_t at = 0;
    for (const char *part : order) {
        size_t found = query.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " in " << query;
        at = found + strlen(part);
    }
    EXPECT_EQ(at, query.size());
    EXPECT_EQ(peer.lines("signature "), std::vector<std::string>{"valid current"});

    // The peer refuses unmasked client frames, so an echo proves the framing.
    send("hello");
    EXPECT_EQ(receive(5), "hello");
    // 5 bytes fit the 7-bit length of a WebSocket frame, but 3000 exceed 125 and need the 16-bit
    // extended length, so both header forms are used. The running alphabet would reveal shifted or
    // badly unmasked bytes.
    std::string big(3000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
    send(big);
    EXPECT_EQ(receive(big.size()), big);
    EXPECT_EQ(peer.lines("message "), (std::vector<std::string>{"binary 5", "binary 3000"}));
}

TEST_F(Wss, PayloadIsOneStreamAcrossFramesAndPings)
{
    WssPeer peer(*pki, certificate, "ok");
    ASSERT_EQ(connect(), CIRROW_SUCCESS) << peer.log();
    send("two");
    // Reads are counted in bytes and not in messages: the caller picks 4, 4 and 13 and never sees
    // where a frame began or ended.
    EXPECT_EQ(receive(4), "AAAA");
    EXPECT_EQ(receive(4), "BBBB");
    send("split");
    EXPECT_EQ(receive(13), "one-two-three");
    send("ping");
    // The ping is dealt with inside the reads, so the data before and after it arrives without a
    // gap. The final text is the peer's word that the pong reached it.
    EXPECT_EQ(receive(6), "before");
    EXPECT_EQ(receive(5), "after");
    EXPECT_EQ(receive(9), "pong-seen");
    send("big:40000");
    // 40 reads of 1000 take exactly the 40,000 bytes announced, so the stream is empty for the
    // checks that follow.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(receive(1000), std::string(1000, 'a')) << i;

    uint8_t buffer[CIRROW_WSS_RING_SIZE];
    // Starting from 7 shows that the count is set to 0 even when nothing was read.
    size_t got = 7;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(network.fast_read(&network, buffer, 1, &got), CIRROW_SSL_NOTHING_TO_READ);
    EXPECT_EQ(got, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // A request for the full ring size is refused as an error and not reported as nothing to read,
    // so a caller has to ask for less at a time.
    EXPECT_EQ(network.read(&network, buffer, CIRROW_WSS_RING_SIZE, &got), CIRROW_ERROR);

    // RFC 6455 forbids a server to mask its frames, so the answer must surface as an error and not
    // as data. It stands last because the stream is not used after an error.
    send("masked");
    int32_t rc = 0;
    receive(6, &rc);
    EXPECT_EQ(rc, CIRROW_ERROR);
}

TEST_F(Wss, ServerCloseEndsTheStream)
{
    WssPeer peer(*pki, certificate, "ok");
    ASSERT_EQ(connect(nullptr), CIRROW_SUCCESS) << peer.log();
    EXPECT_EQ(peer.lines("request ")[0].find("X-Amz-Security-Token"), std::string::npos);
    send("close");
    int32_t rc = 0;
    receive(1, &rc);
    // The close has to appear as an error; reporting nothing to read would keep a caller polling a
    // finished connection.
    EXPECT_EQ(rc, CIRROW_ERROR);
    // Disconnecting succeeds even though the server closed first, and a read afterwards fails
    // instead of touching the old connection.
    EXPECT_EQ(network.disconnect(&network), CIRROW_SUCCESS);
    EXPECT_EQ(network.is_connected(&network), 0);
    uint8_t b;
    size_t n;
    EXPECT_EQ(network.read(&network, &b, 1, &n), CIRROW_ERROR);
}

TEST_F(Wss, ClockSkewAnswerResynchronisesOnceAndRetries)
{
    WssPeer peer(*pki, certificate, "skew-once");
    // The client signs two hours in the past, so the first signature is valid for the wrong time.
    // After the refusal it corrects the global offset and signs again, which the peer logs as
    // current.
    cirrow_set_global_time_offset(-7200);
    ASSERT_EQ(connect(), CIRROW_SUCCESS) << peer.log();
    EXPECT_EQ(peer.lines("signature "), (std::vector<std::string>{"valid skewed", "valid current"}));
    const std::vector<std::string> keys = peer.lines("key ");
    ASSERT_EQ(keys.size(), 2u);
    // The retry sends the same WebSocket key. Its 24 characters are the Base64 form of 16 bytes: 4
    // * 6.
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[0].size(), 24u);
    EXPECT_LE(std::llabs(cirrow_get_global_time_offset()), 5);
    send("hi");
    EXPECT_EQ(receive(2), "hi");
}

TEST_F(Wss, RepeatedClockSkewIsNotRetriedForever)
{
    WssPeer peer(*pki, certificate, "skew-always");
    EXPECT_EQ(connect(), CIRROW_ERROR_NOT_AUTHORIZED);
    // Two requests mean the first attempt and a single retry; the second refusal is returned to
    // the caller.
    EXPECT_EQ(peer.lines("request ").size(), 2u);
}

TEST_F(Wss, HandshakeFailures)
{
    struct Case {
        const char *mode;
        const char *secret;
        int32_t code;
    };
    const Case cases[] = {
        {"unauthorized", kSecret, CIRROW_ERROR_NOT_AUTHORIZED},
        {"ok", "another-secret", CIRROW_ERROR_NOT_AUTHORIZED},  // a 403 that is no clock skew
        {"teapot", kSecret, CIRROW_WEBSOCKET_HANDSHAKE_ERROR},
        {"bad-accept", kSecret, CIRROW_WEBSOCKET_ACCEPT_KEY_MISMATCH},
    };
    for (const Case &c : cases) {
        // The peer checks with the secret of the case while the client signs with kSecret, so a
        // different one makes the signatures disagree. None of these answers may cause a second
        // request.
        WssPeer peer(*pki, certificate, c.mode, c.secret);
        EXPECT_EQ(connect(), c.code) << c.mode;
        EXPECT_EQ(peer.lines("request ").size(), 1u) << c.mode;
        EXPECT_EQ(network.is_connected(&network), 0);
        // Each round starts a new peer on its own port, so the network and the redirect are
        // dropped first. Clearing the flag stops TearDown from destroying the network a second
        // time.
        cirrow_wss_destroy(&network);
        initialised = false;
        cirrow_clear_endpoint_overrides();
    }
}

// The user pointer must be a std::string that outlives the callback's registration. The newline is
// added because a key log file holds one entry per line.
void appendKeyLogLine(const char *line, void *user)
{
    *static_cast<std::string *>(user) += std::string(line) + "\n";
}

// tshark's WebSocket dissector on the decrypted loopback capture sees what the
// client put on the wire: final, masked frames, binary for data, pong for ping.
TEST_F(Wss, CaptureShowsMaskedFinalBinaryFrames)
{
    WssPeer peer(*pki, certificate, "ok");
    peers::TempDir dir;
    const std::string capture = dir.file("wss.pcapng"), keys = dir.file("keys.txt"), log = dir.file("tshark.log");
    const std::string port = std::to_string(peer.port());
    std::string keyLog;
    {
        // -P -l print each packet at once as well, so the test sees when the capture has begun.
        peers::ChildProcess tshark({"tshark", "-l", "-P", "-i", "lo", "-f", "tcp port " + port, "-w", capture}, log);
        // Plain connections to the peer until tshark shows one: its filter is then in place.
        bool capturing = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!capturing && std::chrono::steady_clock::now() < end) {
            peers::waitForPort(peer.port(), 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string text = peers::readFile(log);
            // A printed packet that shows the port between blanks proves that the capture is
            // running. Connecting earlier could lose the handshake, without which the traffic
            // cannot be decrypted.
            capturing = text.find(" " + port + " ") != std::string::npos;
        }
        ASSERT_TRUE(capturing) << peers::readFile(log);
        // Must be set before connect, since the TLS secrets are handed out during the handshake.
        cirrow_set_tls_keylog_callback(appendKeyLogLine, &keyLog);
        ASSERT_EQ(connect(), CIRROW_SUCCESS) << peer.log();
        send("hello");
        EXPECT_EQ(receive(5), "hello");
        send("ping");
        EXPECT_EQ(receive(6), "before");
        EXPECT_EQ(receive(5), "after");
        EXPECT_EQ(receive(9), "pong-seen");
        cirrow_set_tls_keylog_callback(nullptr, nullptr);
        network.disconnect(&network);
        // Gives tshark time to take in the last packets before the block ends and its process
        // object is destroyed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    peers::writeFile(keys, keyLog);
    const std::string fields = dir.file("fields.txt");
    // The port is not a standard one, so tshark is told to treat it as TLS with HTTP inside.
    // Filtering on the destination port keeps the client's frames and drops the peer's.
    ASSERT_TRUE(peers::run({"tshark", "-r", capture, "-o", "tls.keylog_file:" + keys, "-d", "tcp.port==" + port + ",tls",
                            "-d", "tls.port==" + port + ",http", "-Y", "websocket && tcp.dstport==" + port, "-T",
                            "fields", "-E", "separator=,", "-e", "websocket.opcode", "-e", "websocket.mask", "-e",
                            "websocket.fin", "-e", "websocket.payload_length"},
                           fields))
        << peers::readFile(fields);
    std::vector<std::string> frames;
    std::string text = peers::readFile(fields);
    for (size_t at = 0; at < text.size();) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        // The output may also contain messages from tshark; lines that do not begin with a digit
        // are no frames.
        if (nl > at && std::isdigit(static_cast<unsigned char>(text[at]))) frames.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    // The columns are opcode, mask, fin and length: binary "hello" with 5 bytes, binary "ping"
    // with 4, then an empty pong, opcode 10. The list is exact, so a close frame, opcode 8, would
    // fail the comparison.
    EXPECT_EQ(frames, (std::vector<std::string>{"2,1,1,5", "2,1,1,4", "10,1,1,0"})) << text;
}

TEST(WssAccept, Rfc6455Example)
{
    // The key and accept value of RFC 6455 section 1.3, computed as the handshake does.
    const std::string joined = std::string("dGhlIHNhbXBsZSBub25jZQ==") + CIRROW_WSS_GUID;
    // The 20 raw digest bytes are encoded, not their hex form, which gives 4 * 7 = 28 characters.
    uint8_t digest[20];
    cirrow_sha1(joined.data(), joined.size(), digest);
    char *out = nullptr;
    size_t n = 0;
    ASSERT_EQ(cirrow_base64_encode(digest, sizeof digest, &out, &n), 0);
    EXPECT_EQ(std::string(out, n), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    free(out);
}

TEST(WssNetwork, ResetAndNullArguments)
{
    Cirrow_Network network;
    // Filling the structure with junk first means that the null members found later were written
    // by reset.
    memset(&network, 0xab, sizeof network);
    EXPECT_EQ(cirrow_wss_reset(&network), CIRROW_SUCCESS);
    EXPECT_EQ(network.connect, nullptr);
    EXPECT_EQ(network.state, nullptr);
    EXPECT_EQ(cirrow_wss_reset(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(cirrow_wss_disconnect(nullptr), CIRROW_ERROR_NULL_ARGUMENT);
    // Init reports null arguments with a plain 1, unlike reset and disconnect. Destroy returns
    // nothing, so for it the check is that a null is tolerated.
    EXPECT_EQ(cirrow_wss_init(nullptr, nullptr), 1);
    cirrow_wss_destroy(nullptr);
}

}  // namespace
