#pragma once

// A controller on the veth link of the fake node's namespace, found by
// discovery and connected, with the messages it saw.

#include "hardware/controller_network/login_digest.h"
#include "hardware/controller_network/node_controller.h"

#include "network_test_support.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace NetTest {

constexpr int NODE_PORT = 38100;

// The tests' own login constants, not the built-in ones.
constexpr const char *TEST_PREFIX = "000102030405060708090a0b0c0d0e";
constexpr const char *TEST_SUFFIX = "f0e1d2c3b4a5968778695a4b3c2d1e";

inline LoginConstants testLoginConstants()
{
    LoginConstants c;
    const QByteArray prefix = QByteArray::fromHex(TEST_PREFIX);
    const QByteArray suffix = QByteArray::fromHex(TEST_SUFFIX);
    std::copy(prefix.begin(), prefix.end(), c.prefix.begin());
    std::copy(suffix.begin(), suffix.end(), c.suffix.begin());
    return c;
}

inline NodeKey controllerKey(const char *serial = "C0FFEE")
{
    NodeKey key;
    key.deviceType = 7;
    key.serial = QString::fromLatin1(serial);
    return key;
}

inline QJsonObject nodeSpec(const char *serial = "C0FFEE", int port = NODE_PORT)
{
    QJsonObject spec{{"cmd", "node"}, {"serial", serial}, {"type", "WOB"},          {"port", port},
                     {"version", "1.0.1"}, {"subnet", 24}, {"groups", 0},           {"prefix", TEST_PREFIX},
                     {"suffix", TEST_SUFFIX}};
    spec["config"] = QJsonObject{{"name", "Lobby"},
                                 {"patchCapacity", 512},
                                 {"clockSeconds", 1710028800},
                                 {"utcOffsetMinutes", 60},
                                 {"buses", QJsonArray{QJsonValue(QJsonArray{100, 1})}},
                                 {"users", QJsonArray{QJsonValue(QJsonArray{"admin", 4})}}};
    return spec;
}

// Waits until the fake saw a message of this type from `from` on.
inline QByteArray waitForMessage(FakeNode &fake, const char *transport, int type, size_t from = 0, int ms = 5000)
{
    const QJsonObject e = fake.waitFor(
        [&](const QJsonObject &o) {
            return o.value("event") == QLatin1String(transport) && o.value("type").toInt() == type;
        },
        ms, from);
    return QByteArray::fromHex(e.value("hex").toString().toLatin1());
}

inline QJsonObject sendTcp(const char *serial, const QByteArray &bytes)
{
    return QJsonObject{{"cmd", "send_tcp"}, {"serial", serial}, {"hex", QString::fromLatin1(bytes.toHex())}};
}

// A controller found on the veth link and connected.
struct FoundNode
{
    FakeNode fake;
    NodeController controller;
    NodeKey key = controllerKey();

    FoundNode() { controller.setLoginConstants(testLoginConstants()); }

    bool start(const QJsonObject &spec = nodeSpec())
    {
        if (!fake.startPeer())
            return false;
        fake.command(spec);
        QSignalSpy connected(&controller, &NodeController::nodeConnected);
        controller.start();
        return waitUntil([&] { return connected.count() > 0; }, 10000) &&
               waitUntil([&] { return controller.nodeInfo(key).config.name == QLatin1String("Lobby"); });
    }
    // Found but neither usable nor connected: firmware other than the application's.
    bool startUnusable(QJsonObject spec)
    {
        if (!fake.startPeer())
            return false;
        spec["version"] = "1.0.2";
        fake.command(spec);
        controller.start();
        return waitUntil([&] { return controller.hasNode(key); }, 10000);
    }
};

} // namespace NetTest
