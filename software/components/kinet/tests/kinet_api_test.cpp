// Supply discovery against two fake supplies in a namespace of their own,
// joined to the test's own namespace by a veth pair: the discovery broadcast,
// the answers and probes each supply gets, the records, the data packets and
// a stop from another thread.

#include "kinet/kinet_api.h"

#include "fake_supplies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using FakeKinet::FakeSupplies;
using FakeKinet::FIRST;
using FakeKinet::SECOND;
using FakeKinet::adapterNamed;

std::vector<QJsonObject> ofType(const std::vector<QJsonObject> &packets, int type)
{
    std::vector<QJsonObject> out;
    for (const QJsonObject &p : packets)
        if (p.value(QStringLiteral("type")).toInt() == type)
            out.push_back(p);
    return out;
}

QString to(const QJsonObject &p)
{
    return p.value(QStringLiteral("to")).toString();
}

constexpr const char *SETUP = "ip link set lo up";

} // namespace

TEST(KinetDiscovery, FindsAndProbesSuppliesThenSendsData)
{
    if (!NetNamespace::insideNamespace())
        return NetNamespace::rerunInNamespace(SETUP);
    FakeSupplies supplies;
    ASSERT_TRUE(supplies.start());
    const int32_t adapter = adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    std::vector<KinetDiscoveryRecord> records;
    const uint8_t few[3] = {7, 8, 9};
    std::vector<uint8_t> many(30, 0x42);
    KiNETAPI::discover(adapter, [&](const KinetDiscoveryRecord &r) {
        records.push_back(r);
        if (r.kind == 1 && r.address == FIRST)
            KiNETAPI::sendData(r.address, r.id, false, 0, few, 3);
        if (r.kind == 1 && r.address == SECOND)
            KiNETAPI::sendData(0x0A2700FF, r.id, true, 5, many.data(), 30);
    });
    EXPECT_FALSE(KiNETAPI::isRunning());
    const std::vector<QJsonObject> packets = supplies.finish();

    // One discovery, to the directed broadcast address.
    const auto discovery = ofType(packets, 0x0001);
    ASSERT_EQ(discovery.size(), 1u);
    EXPECT_EQ(to(discovery[0]), QStringLiteral("10.39.0.255"));
    EXPECT_EQ(discovery[0].value(QStringLiteral("hex")).toString(), QStringLiteral("0401dc4a01000100000000000a01fafa"));

    // Each supply: 512 zero bytes in its own version, probe A from version 2 on, probe B. Data
    // to a supply that the address filter does not know is skipped; to the broadcast address
    // it goes out.
    std::vector<QString> atFirst, atSecond;
    for (const QJsonObject &p : packets) {
        const QString line = QString::number(p.value(QStringLiteral("type")).toInt(), 16) + QLatin1Char('/') +
                             QString::number(p.value(QStringLiteral("hex")).toString().size() / 2);
        if (to(p) == QStringLiteral("10.39.0.2"))
            atFirst.push_back(line);
        if (to(p) == QStringLiteral("10.39.0.3"))
            atSecond.push_back(line);
    }
    EXPECT_EQ(atFirst, (std::vector<QString>{"101/533", "201/16"}));
    EXPECT_EQ(atSecond, (std::vector<QString>{"108/536", "a/16", "207/16"}));
    const QJsonObject broadcastData = ofType(packets, 0x0108).back();
    EXPECT_EQ(to(broadcastData), QStringLiteral("10.39.0.255"));
    const QByteArray sent = QByteArray::fromHex(broadcastData.value(QStringLiteral("hex")).toString().toLatin1());
    EXPECT_EQ(sent.size(), 54);
    EXPECT_EQ(sent.mid(16, 1), QByteArray(1, '\x05'));
    EXPECT_EQ(sent.mid(20, 4), QByteArray("\x1e\x00\xff\x0f", 4));
    EXPECT_EQ(sent.mid(24), QByteArray(30, '\x42'));

    // Records: progress about once a second, two supplies, the port lists (the malformed one read
    // within its datagram) and the values; the short, overrunning and zero-sum datagrams give none.
    std::vector<uint32_t> progress;
    std::vector<KinetDiscoveryRecord> other;
    for (const KinetDiscoveryRecord &r : records)
        (r.kind == 0 ? progress.push_back(r.id) : other.push_back(r));
    ASSERT_GE(progress.size(), 12u);
    EXPECT_LE(progress.size(), 15u);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]);
    EXPECT_LE(progress.back(), 100u);

    auto find = [&](int kind, uint32_t address) {
        std::vector<KinetDiscoveryRecord> out;
        for (const KinetDiscoveryRecord &r : other)
            if (r.kind == kind && r.address == address)
                out.push_back(r);
        return out;
    };
    const auto first = find(1, FIRST), second = find(1, SECOND);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].id, 1u);
    EXPECT_EQ(first[0].firstText, "PDS-150e");
    EXPECT_EQ(first[0].secondText, "SN-0001");
    EXPECT_EQ(first[0].wideValue, 0x01020304u);
    EXPECT_EQ(second[0].id, 2u);
    EXPECT_EQ(second[0].mac, (std::array<uint8_t, 6>{0x02, 0x11, 0x22, 0x33, 0x44, 0x02}));
    EXPECT_EQ(second[0].wideValue, 0x0102030405060708u);
    EXPECT_EQ(second[0].word, 0xCAFEF00Du);
    EXPECT_EQ(second[0].secondText, "SN-0002");

    ASSERT_EQ(find(2, FIRST).size(), 1u);
    EXPECT_EQ(find(2, FIRST)[0].ports, (std::map<uint8_t, uint8_t>{{4, 9}}));
    ASSERT_EQ(find(2, SECOND).size(), 1u);
    EXPECT_EQ(find(2, SECOND)[0].ports, (std::map<uint8_t, uint8_t>{{1, 5}, {2, 4}}));
    ASSERT_EQ(find(3, FIRST).size(), 1u);
    EXPECT_EQ(find(3, FIRST)[0].value, 0x11223344u);
    const auto values = find(3, SECOND);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].id, 7u);
    EXPECT_EQ(values[1].value, 20u);
    ASSERT_EQ(find(4, SECOND).size(), 1u);
    EXPECT_EQ(find(4, SECOND)[0].value, 10u);
    EXPECT_TRUE(find(4, FIRST).empty());
    ASSERT_EQ(find(5, SECOND).size(), 1u);
    EXPECT_EQ(find(5, SECOND)[0].wideValue, 0x1122334455667788u);
    ASSERT_EQ(find(6, SECOND).size(), 1u);
    EXPECT_EQ(find(6, SECOND)[0].wideValue, 0x060504030201u);
    EXPECT_EQ(other.size(), 10u);
}

TEST(KinetDiscovery, StopFromAnotherThreadAndOneDiscoveryAtATime)
{
    if (!NetNamespace::insideNamespace())
        return NetNamespace::rerunInNamespace(SETUP);
    FakeSupplies supplies;
    ASSERT_TRUE(supplies.start());
    const int32_t adapter = adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    // A stop before the discovery does not carry over into it.
    KiNETAPI::stop();
    std::mutex lock;
    std::vector<KinetDiscoveryRecord> records;
    std::atomic<bool> found{false};
    std::thread discovery([&] {
        KiNETAPI::discover(adapter, [&](const KinetDiscoveryRecord &r) {
            std::lock_guard<std::mutex> guard(lock);
            records.push_back(r);
            if (r.kind == 1)
                found.store(true);
        });
    });
    for (int turn = 0; turn < 500 && !found.load(); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(found.load());
    EXPECT_TRUE(KiNETAPI::isRunning());

    // A second discovery while one runs returns at once and reports nothing.
    bool secondCalled = false;
    KiNETAPI::discover(adapter, [&](const KinetDiscoveryRecord &) { secondCalled = true; });
    EXPECT_FALSE(secondCalled);

    KiNETAPI::stop();
    discovery.join();
    EXPECT_FALSE(KiNETAPI::isRunning());
    std::lock_guard<std::mutex> guard(lock);
    size_t progress = 0;
    for (const KinetDiscoveryRecord &r : records)
        progress += r.kind == 0;
    // The loop ended after about one wait, far from the 15 s of a whole discovery.
    EXPECT_LE(progress, 3u);
    supplies.finish();
}

TEST(KinetDiscovery, AStopAskedAsSoonAsADiscoveryRunsIsNeverLost)
{
    if (!NetNamespace::insideNamespace())
        return NetNamespace::rerunInNamespace(SETUP);
    FakeSupplies supplies;
    ASSERT_TRUE(supplies.start());
    const int32_t adapter = adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    // The caller's pattern: stop the discovery it sees running. A stop landing
    // while the discovery is still starting must end it all the same, not after
    // the whole listening window.
    for (int round = 0; round < 50; ++round) {
        std::atomic<bool> started{false};
        std::thread discovery([&] {
            started.store(true);
            KiNETAPI::discover(adapter, nullptr);
        });
        while (!started.load()) {
        }
        const auto asked = std::chrono::steady_clock::now();
        bool stopped = false;
        while (!stopped && std::chrono::steady_clock::now() - asked < std::chrono::seconds(2)) {
            if (KiNETAPI::isRunning()) {
                KiNETAPI::stop();
                stopped = true;
            }
        }
        discovery.join();
        const auto took = std::chrono::steady_clock::now() - asked;
        ASSERT_TRUE(stopped) << "round " << round;
        ASSERT_LT(took, std::chrono::milliseconds(KiNETAPI::WAIT_MS * 3)) << "round " << round;
    }
    supplies.finish();
}

TEST(KinetDiscovery, UnusableAdapterDoesNothing)
{
    bool called = false;
    KiNETAPI::discover(100000, [&](const KinetDiscoveryRecord &) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(KiNETAPI::isRunning());
    EXPECT_FALSE(KiNETAPI::sendData(0x0A000001, 1, false, 0, nullptr, 10));
}
