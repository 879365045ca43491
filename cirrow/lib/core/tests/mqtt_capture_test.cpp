// Our MQTT bytes on a loopback TCP connection, captured and dissected by tshark.

#include "core/mqtt_packet.h"

#include "peer_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<uint8_t> packets()
{
    std::vector<uint8_t> out;
    uint8_t buf[128];
    uint32_t len = 0;
    Cirrow_MQTT_ConnectParams c{};
    std::memcpy(c.struct_id, "MQTC", 4);
    c.mqtt_version = 4;
    c.client_id = "tirnel-dev";
    c.client_id_len = 10;
    c.keep_alive_interval_secs = 60;
    c.clean_session = 1;
    EXPECT_EQ(cirrow_mqtt_serialize_connect(buf, sizeof(buf), &c, &len), CIRROW_SUCCESS);
    out.insert(out.end(), buf, buf + len);
    EXPECT_EQ(cirrow_mqtt_serialize_publish(buf, sizeof(buf), 0, 1, 1, 7, "a/b", 3, "hi", 2, &len), CIRROW_SUCCESS);
    out.insert(out.end(), buf, buf + len);
    const char *filters[] = {"x/#"};
    const uint16_t lens[] = {3};
    const int32_t qos[] = {1};
    EXPECT_EQ(cirrow_mqtt_serialize_subscribe(buf, sizeof(buf), 0, 8, 1, filters, lens, qos, &len), CIRROW_SUCCESS);
    out.insert(out.end(), buf, buf + len);
    EXPECT_EQ(cirrow_mqtt_serialize_zero(buf, sizeof(buf), CIRROW_MQTT_PACKET_PINGREQ, &len), CIRROW_SUCCESS);
    out.insert(out.end(), buf, buf + len);
    EXPECT_EQ(cirrow_mqtt_serialize_zero(buf, sizeof(buf), CIRROW_MQTT_PACKET_DISCONNECT, &len), CIRROW_SUCCESS);
    out.insert(out.end(), buf, buf + len);
    return out;
}

}  // namespace

TEST(MqttCapture, TsharkDissectsOurPackets)
{
    peers::TempDir dir;
    const std::string pcap = dir.file("mqtt.pcap");
    const std::string log = dir.file("capture.log");
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    const std::string port = std::to_string(ntohs(address.sin_port));

    {
        // Handshake, then our one data segment: the capture ends by itself and flushes.
        peers::ChildProcess capture({"tshark", "-i", "lo", "-f", "tcp port " + port, "-c", "4", "-w", pcap}, log);
        bool capturing = false;
        for (int i = 0; i < 250 && !capturing; ++i) {
            capturing = peers::readFile(log).find("Capture started") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(capturing) << peers::readFile(log);
        // The filter is attached a moment after tshark says it is capturing.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));

        int client = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        int server = accept(listener, nullptr, nullptr);
        std::vector<uint8_t> bytes = packets();
        ASSERT_EQ(send(client, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        std::vector<uint8_t> received(bytes.size());
        size_t got = 0;
        while (got < received.size()) {
            ssize_t n = recv(server, received.data() + got, received.size() - got, 0);
            if (n <= 0) break;
            got += size_t(n);
        }
        EXPECT_EQ(got, bytes.size());
        close(client);
        close(server);
        for (int i = 0; i < 250 && peers::readFile(log).find("4 packets captured") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    close(listener);

    const std::string out = dir.file("dissected.txt");
    ASSERT_TRUE(peers::run({"tshark", "-r", pcap, "-d", "tcp.port==" + port + ",mqtt", "-Y", "mqtt", "-T", "fields",
                            "-E", "separator=|", "-e", "mqtt.msgtype", "-e", "mqtt.clientid", "-e", "mqtt.kalive",
                            "-e", "mqtt.topic", "-e", "mqtt.msgid", "-e", "mqtt.retain"},
                           out))
        << peers::readFile(out);
    std::string text = peers::readFile(out);
    std::string frame;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        if (line.find("Running as user") == std::string::npos && !line.empty()) frame = line;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // One segment carries all five packets; tshark joins each field's values with commas.
    EXPECT_EQ(frame, "1,3,8,12,14|tirnel-dev|60|a/b,x/#|7,8|1") << text << peers::readFile(log);
}
