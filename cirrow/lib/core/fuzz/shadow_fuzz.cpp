// A shadow document from the service, delivered through the MQTT pump on one
// of the shadow's topics while a get, an update and a delete wait for their
// answers and three delta keys are registered. The first byte picks the
// topic; the rest is the document.

#include "core/shadow.h"

#include "fake_clock.h"
#include "fake_network.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char *const Topics[] = {
    "/update/delta",   "/get/accepted",    "/get/rejected",    "/update/accepted",
    "/update/rejected", "/delete/accepted", "/delete/rejected", "/update/documents",
};

void onDone(int32_t, int32_t, const char *, void *) {}
void onDelta(const char *, uint32_t, Cirrow_JSON_Value *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > CIRROW_SHADOW_DOCUMENT_BUFFER_LEN)
        return 0;
    FakeClock clock;
    clock.setTickMicroseconds(1000);
    cirrow_test::FakeNetwork net;
    cirrow_test::BrokerScript broker;
    net.responder = broker.responder();
    // The client record is large: one, cleared for each input, keeps the
    // allocator's fresh pages out of every run.
    static const std::unique_ptr<Cirrow_MQTT_Client> client = std::make_unique<Cirrow_MQTT_Client>();
    std::memset(static_cast<void *>(client.get()), 0, sizeof(Cirrow_MQTT_Client));
    Cirrow_MQTT_InitParams params{0, 200, nullptr, nullptr};
    cirrow_mqtt_init(client.get(), &params, &net.net);
    if (cirrow_mqtt_connect(client.get(), nullptr) == CIRROW_SUCCESS
        && cirrow_shadow_init(client.get(), "thing1") == CIRROW_SUCCESS) {
        Cirrow_Shadow_Name *shadow = cirrow_shadow_get_unnamed_shadow();
        uint32_t brightness = 0;
        char mode[32] = {};
        uint8_t enabled = 0;
        Cirrow_JSON_Value values[3];
        cirrow_json_init_uint32(&values[0], "brightness", &brightness, onDelta);
        cirrow_json_init_string(&values[1], "mode", mode, sizeof mode, onDelta);
        cirrow_json_init_bool(&values[2], "enabled", &enabled, onDelta);
        for (const Cirrow_JSON_Value &value : values)
            cirrow_shadow_register_delta(shadow, &value);
        char document[256];
        cirrow_shadow_init_json_document(document, sizeof document);
        cirrow_shadow_finalize_json_document(document, sizeof document);
        cirrow_shadow_get(shadow, onDone, nullptr, 5);
        cirrow_shadow_update(document, shadow, onDone, nullptr, 5);
        cirrow_shadow_delete(shadow, onDone, nullptr, 5);

        const std::string topic =
            std::string("$aws/things/thing1/shadow") + Topics[data[0] % (sizeof Topics / sizeof *Topics)];
        std::vector<uint8_t> packet(size + topic.size() + 16);
        uint32_t length = 0;
        if (cirrow_mqtt_serialize_publish(packet.data(), uint32_t(packet.size()), 0, 0, 0, 0, topic.data(),
                                          uint16_t(topic.size()), data + 1, uint32_t(size - 1), &length)
            == CIRROW_SUCCESS) {
            packet.resize(length);
            net.feed(packet);
            cirrow_mqtt_yield(client.get(), 50, 0);
            cirrow_shadow_yield();
        }
    }
    cirrow_shadow_cleanup();
    cirrow_mqtt_cleanup(client.get());
    return 0;
}
