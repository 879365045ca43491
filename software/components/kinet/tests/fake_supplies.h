#pragma once

// Two fake KiNET supplies in a network namespace of their own, joined to the
// test's namespace by a veth pair (k0 here, 10.39.0.1/24; the supplies at
// 10.39.0.2 and 10.39.0.3). Shared by the tests of every library that
// discovers supplies.

#include "network_namespace.h"
#include "os/network_interfaces.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace FakeKinet {

constexpr uint32_t FIRST = 0x0A270002;  // 10.39.0.2, a version-1 supply
constexpr uint32_t SECOND = 0x0A270003; // 10.39.0.3, a version-2 supply

inline int32_t adapterNamed(const std::string &name)
{
    Tarnix::initNetworking(true);
    const auto table = Tarnix::interfaceSnapshot();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return int32_t(i);
    return -1;
}

class FakeSupplies
{
public:
    ~FakeSupplies()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("unshare"),
                        {QStringLiteral("-n"), QStringLiteral(TIRNEL_PYTHON), QStringLiteral(TIRNEL_FAKE_SUPPLY),
                         QStringLiteral("--iface"), QStringLiteral("k1"), QStringLiteral("--address"),
                         QStringLiteral("10.39.0.2/24"), QStringLiteral("--second"), QStringLiteral("10.39.0.3/24")});
        const QJsonObject waiting = next("waiting");
        if (waiting.isEmpty())
            return false;
        const std::string pid = std::to_string(waiting.value(QStringLiteral("pid")).toInt());
        const std::string out = NetNamespace::run("ip link add k0 type veth peer name k1 netns " + pid +
                                                  " && ip addr add 10.39.0.1/24 dev k0 && ip link set k0 up");
        EXPECT_EQ(out, "");
        return !next("ready").isEmpty() && linkOperational();
    }

    // Every packet the supplies received, once they have ended.
    std::vector<QJsonObject> finish()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
        while (m_process.canReadLine())
            keep(m_process.readLine());
        std::vector<QJsonObject> packets;
        for (const QJsonObject &e : m_events)
            if (e.value(QStringLiteral("event")) == QStringLiteral("packet"))
                packets.push_back(e);
        return packets;
    }

private:
    // The supplies' side having carrier does not make ours operational yet: the
    // kernel marks it so a little later, and on a busy machine much later, while
    // a discovery on an adapter that is not up ends at once.
    static bool linkOperational()
    {
        for (int turn = 0; turn < 1000; ++turn) {
            const int32_t adapter = adapterNamed("k0");
            if (adapter >= 0 && Tarnix::interfaceIsUp(adapter))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "k0 never came up";
        return false;
    }

    void keep(const QByteArray &line)
    {
        const QJsonDocument d = QJsonDocument::fromJson(line);
        if (d.isObject())
            m_events.push_back(d.object());
    }

    QJsonObject next(const char *name)
    {
        for (int turn = 0; turn < 100; ++turn) {
            while (m_process.canReadLine()) {
                keep(m_process.readLine());
                if (m_events.back().value(QStringLiteral("event")) == QLatin1String(name))
                    return m_events.back();
            }
            m_process.waitForReadyRead(100);
        }
        return {};
    }

    QProcess m_process;
    std::vector<QJsonObject> m_events;
};

} // namespace FakeKinet
