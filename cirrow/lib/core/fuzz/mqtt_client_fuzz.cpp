// The MQTT client fed as if from a broker: after a clean connect and one
// subscription, the input is what the broker sends. A message handler makes
// a request of its own for some payloads (first byte 'P': publish at QoS 1,
// 'S': subscribe), as the agent's handlers do, to one level of nesting. The
// clock advances on every reading, so every wait ends.

#include "core/mqtt_client.h"

#include "fake_clock.h"
#include "fake_network.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

int depth = 0;

void onMessage(Cirrow_MQTT_Client *client, const char *, uint32_t, Cirrow_MQTT_PublishMessageParams *params, void *)
{
    if (depth > 0 || params->payload_len == 0 || params->payload == nullptr)
        return;
    const char first = static_cast<const char *>(params->payload)[0];
    ++depth;
    if (first == 'P') {
        Cirrow_MQTT_PublishMessageParams reply{};
        reply.qos = 1;
        reply.payload = const_cast<char *>("ok");
        reply.payload_len = 2;
        cirrow_mqtt_publish(client, "dev/reply", 9, &reply);
    } else if (first == 'S') {
        cirrow_mqtt_subscribe(client, "dev/more/#", 10, 1, onMessage, nullptr);
    }
    --depth;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    FakeClock clock;
    clock.setTickMicroseconds(1000);
    cirrow_test::FakeNetwork net;
    cirrow_test::BrokerScript broker;
    net.responder = broker.responder();
    net.read_error = CIRROW_SSL_CONNECTION_CLOSED;
    // The client record is large: one, cleared for each input, keeps the
    // allocator's fresh pages out of every run.
    static const std::unique_ptr<Cirrow_MQTT_Client> client = std::make_unique<Cirrow_MQTT_Client>();
    std::memset(static_cast<void *>(client.get()), 0, sizeof(Cirrow_MQTT_Client));
    Cirrow_MQTT_InitParams params{0, 200, nullptr, nullptr};
    if (cirrow_mqtt_init(client.get(), &params, &net.net) != CIRROW_SUCCESS)
        return 0;
    Cirrow_MQTT_ConnectParams connect{};
    std::memcpy(connect.struct_id, "MQTC", 4);
    connect.mqtt_version = 4;
    connect.client_id = "dev-1";
    connect.client_id_len = 5;
    connect.keep_alive_interval_secs = 60;
    connect.clean_session = 1;
    if (cirrow_mqtt_connect(client.get(), &connect) == CIRROW_SUCCESS
        && cirrow_mqtt_subscribe(client.get(), "dev/#", 5, 1, onMessage, nullptr) == CIRROW_SUCCESS) {
        net.feed(std::vector<uint8_t>(data, data + size));
        for (int i = 0; i < 64 && !net.inbound.empty() && cirrow_mqtt_is_client_connected(client.get()); ++i)
            cirrow_mqtt_yield(client.get(), 50, 0);
    }
    cirrow_mqtt_cleanup(client.get());
    return 0;
}
