#pragma once

// What the controller network tests share: a Qt application, bounded waits,
// private network namespaces (a test that probes or multicasts runs itself
// again inside one, so nothing leaves the machine) and the fake node, a
// separate program that stands in for controllers and stations.

#include "network_namespace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <sys/wait.h>

namespace NetTest {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char arg0[] = "controller_network_tests";
    static char *argv[] = {arg0, nullptr};
    static QCoreApplication *app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

// A clock the test moves by hand.
struct ManualClock
{
    int64_t now = 1000000;
    std::function<int64_t()> function()
    {
        return [this] { return now; };
    }
};

// Runs the event loop until `done` or the time is up.
inline bool waitUntil(const std::function<bool()> &done, int milliseconds = 5000)
{
    application();
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void spin(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

using NetNamespace::insideNamespace;
using NetNamespace::run;

// The test's own host: loopback up and able to carry multicast.
constexpr const char *LOOPBACK_SETUP =
    "ip link set lo up && ip link set lo multicast on && ip route add 224.0.0.0/4 dev lo";

inline void rerunInNamespace(const std::string &setup = LOOPBACK_SETUP)
{
    NetNamespace::rerunInNamespace(setup);
}

// The body of a test that must run in a namespace of its own.
#define NETTEST_IN_NAMESPACE(...)                                                                                      \
    do {                                                                                                               \
        if (!::NetTest::insideNamespace())                                                                            \
            return ::NetTest::rerunInNamespace(__VA_ARGS__);                                                          \
    } while (0)

// The fake node program, driven by JSON lines.
class FakeNode
{
public:
    // Addresses of the two ends of the link to the fake's own namespace.
    static constexpr const char *LOCAL_ADDRESS = "10.38.0.1";
    static constexpr const char *PEER_ADDRESS = "10.38.0.2";

    ~FakeNode() { stop(); }

    // In a namespace of its own, reached over a veth pair (v0 here, v1 there).
    bool startPeer(const QString &localAddress = QString::fromLatin1(LOCAL_ADDRESS),
                   const QString &peerAddress = QString::fromLatin1(PEER_ADDRESS), int prefix = 24,
                   const QString &localName = QStringLiteral("v0"))
    {
        const QString peerWithPrefix = peerAddress + QLatin1Char('/') + QString::number(prefix);
        start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral(TIRNEL_PYTHON), script(),
                                          QStringLiteral("--iface"), QStringLiteral("v1"), QStringLiteral("--address"),
                                          peerWithPrefix, QStringLiteral("--bind"), peerAddress});
        const QJsonObject waiting = waitForEvent("waiting");
        if (waiting.isEmpty())
            return false;
        const std::string pid = std::to_string(waiting.value(QStringLiteral("pid")).toInt());
        const std::string local = localName.toStdString();
        // The kernel tears an earlier peer's namespace down in the background,
        // so its end of the last link can still be here.
        const std::string out = run("(ip link del " + local + " 2>/dev/null || true) && ip link add " + local +
                                    " type veth peer name v1 netns " + pid + " && ip addr add " +
                                    localAddress.toStdString() + "/" + std::to_string(prefix) + " dev " + local +
                                    " && ip link set " + local + " up");
        if (!out.empty())
            ADD_FAILURE() << out;
        return !waitForEvent("ready").isEmpty();
    }

    // In the test's own namespace, without discovery, for nodes reached by host address.
    bool startLocal(const QString &bind = QStringLiteral("127.0.0.1"))
    {
        start(QString::fromLatin1(TIRNEL_PYTHON),
              {script(), QStringLiteral("--bind"), bind, QStringLiteral("--no-discovery")});
        return !waitForEvent("ready").isEmpty();
    }

    void command(const QJsonObject &c)
    {
        const size_t before = m_events.size();
        m_process.write(QJsonDocument(c).toJson(QJsonDocument::Compact) + '\n');
        const QString cmd = c.value(QStringLiteral("cmd")).toString();
        waitFor([&](const QJsonObject &e) { return e.value(QStringLiteral("event")) == QStringLiteral("done") &&
                                                   e.value(QStringLiteral("cmd")) == cmd; },
                5000, before);
    }

    // The first event from `from` on that satisfies `match`; empty on time-out.
    QJsonObject waitFor(const std::function<bool(const QJsonObject &)> &match, int milliseconds = 5000,
                        size_t from = 0)
    {
        QJsonObject found;
        waitUntil(
            [&] {
                for (size_t i = from; i < m_events.size(); ++i) {
                    if (match(m_events[i])) {
                        found = m_events[i];
                        return true;
                    }
                }
                return false;
            },
            milliseconds);
        return found;
    }

    QJsonObject waitForEvent(const char *name, int milliseconds = 10000)
    {
        return waitFor([&](const QJsonObject &e) { return e.value(QStringLiteral("event")) == QLatin1String(name); },
                       milliseconds);
    }

    // Messages the fake received of one type, by TCP or by datagram.
    std::vector<QByteArray> received(const char *transport, int type) const
    {
        std::vector<QByteArray> out;
        for (const QJsonObject &e : m_events) {
            if (e.value(QStringLiteral("event")) == QLatin1String(transport) &&
                e.value(QStringLiteral("type")).toInt() == type)
                out.push_back(QByteArray::fromHex(e.value(QStringLiteral("hex")).toString().toLatin1()));
        }
        return out;
    }

    size_t eventCount() const { return m_events.size(); }
    const std::vector<QJsonObject> &events() const { return m_events; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    static QString script() { return QStringLiteral(TIRNEL_FAKE_NODE); }

    void start(const QString &program, const QStringList &arguments)
    {
        application();
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const QJsonDocument d = QJsonDocument::fromJson(m_process.readLine());
                if (d.isObject())
                    m_events.push_back(d.object());
            }
        });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        m_process.waitForStarted(5000);
    }

    QProcess m_process;
    std::vector<QJsonObject> m_events;
};

} // namespace NetTest
