// The discovery table: records posted straight to the model (under the item
// model tester), and whole discoveries against fake supplies on a veth pair
// in a namespace of their own.

#include "lx_gui/models/discovered_kinet_power_supplies.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "fake_supplies.h"
#include "templates_test_support.h"
#include "lx_engine/tests/usage_test_support.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr uint32_t ADDRESS = 0x0A010203; // 10.1.2.3

// Kind 1 adds a row. The id comes back as the protocol version, the second text as the name, and
// the serial picks the type: 0x30000000 has the prefix 0x3000.
KinetDiscoveryRecord supplyRecord(uint32_t address, uint64_t serial, const std::string &info = {},
                                  std::array<uint8_t, 6> mac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e})
{
    KinetDiscoveryRecord r;
    r.kind = 1;
    r.address = address;
    r.id = 2;
    r.wideValue = serial;
    r.mac = mac;
    r.firstText = info;
    r.secondText = "Lobby";
    return r;
}

// For the port kinds the id is the port number. The count matters for kind 4, which shows it as
// the port's value; the tests leave it at 0 for the others.
KinetDiscoveryRecord portRecord(int kind, uint32_t address, uint32_t port, uint32_t count = 0)
{
    KinetDiscoveryRecord r;
    r.kind = kind;
    r.address = address;
    r.id = port;
    r.value = count;
    return r;
}

// sendEvent handles the event before it returns and does not take ownership, so the event can live
// on the stack and the model can be checked on the next line. Run 0 matches a model that has not
// been started.
void deliver(DiscoveredKinetPowerSupplies &model, const KinetDiscoveryRecord &record, uint64_t run = 0)
{
    KinetDiscoveryEvent event(run, record);
    QCoreApplication::sendEvent(&model, &event);
}

// An invalid value also turns into an empty string, so checks for a missing value read data()
// directly.
QString cell(const QAbstractItemModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.index(row, column).data(role).toString();
}

class DiscoveredKinetSuppliesTest : public UsageTestSupport::UsageDatabase
{
protected:
    void SetUp() override
    {
        // Posted records need an application, also when a test runs alone.
        TemplatesTest::ensureGuiApplication();
        UsageTestSupport::UsageDatabase::SetUp();
    }
    // The model is given a pointer to this library; as a fixture member it outlives the models
    // made in the test bodies.
    KinetPowerSupplyLibrary library;
};

// tshark on the test's end of the veth pair, so the bytes on the wire are
// checked by a dissector of its own rather than by our fake supplies.
class KinetCapture
{
public:
    // A failed ASSERT leaves the test before stop() is called, so a capture still running is ended
    // here.
    ~KinetCapture()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Capturing once a marker datagram sent after tshark's start has come
    // through: its filter is attached a moment after it says it captures.
    bool start(const QString &iface, const QString &broadcast)
    {
        // With -l the output is flushed after each packet, so lines can be read while tshark runs.
        // The four fields, separated by semicolons, are the ones stop() splits and counts.
        m_process.start(QStringLiteral("tshark"),
                        {QStringLiteral("-l"), QStringLiteral("-i"), iface, QStringLiteral("-f"),
                         QStringLiteral("udp port 6038"), QStringLiteral("-T"), QStringLiteral("fields"),
                         QStringLiteral("-E"), QStringLiteral("separator=;"), QStringLiteral("-e"), QStringLiteral("ip.src"),
                         QStringLiteral("-e"), QStringLiteral("ip.dst"), QStringLiteral("-e"), QStringLiteral("udp.dstport"),
                         QStringLiteral("-e"), QStringLiteral("udp.payload")});
        // tshark can take many seconds to start on a loaded machine.
        QByteArray said;
        // Up to 600 turns of 100 ms, about a minute. The announcement comes on standard error, and
        // a process that has already ended fails the start at once.
        for (int turn = 0; turn < 600 && !said.contains("Capturing on"); ++turn) {
            m_process.waitForReadyRead(100);
            said += m_process.readAllStandardError();
            if (m_process.state() == QProcess::NotRunning)
                return false;
        }
        if (!said.contains("Capturing on"))
            return false;
        m_broadcast = broadcast;
        return markerCameThrough(100);
    }

    // Ends the capture; each datagram after the markers as
    // "source>destination:port payload-hex".
    QStringList stop()
    {
        // tshark prints in wire order and may lag behind it: once a last
        // marker is printed, so is everything sent before it.
        EXPECT_TRUE(markerCameThrough(100)) << "the capture never caught up";
        // Asks tshark to end first and kills it only after ten seconds, so that it can still write
        // out what it holds.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Read after the process has ended, so lines printed since the last marker are kept.
        m_output += m_process.readAllStandardOutput();
        QStringList frames;
        for (const QByteArray &line : m_output.split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(';');
            // Drops incomplete lines and the markers, which are looked for in hex because the
            // payload is printed that way. Colons between bytes are removed first, so both ways of
            // printing a payload match.
            if (f.size() != 4 || QByteArray(f[3]).replace(':', "").contains(QByteArray(Marker).toHex()))
                continue;
            frames << QStringLiteral("%1>%2:%3 %4").arg(QString::fromLatin1(f[0]), QString::fromLatin1(f[1]),
                                                        QString::fromLatin1(f[2]),
                                                        QString::fromLatin1(f[3]).remove(QLatin1Char(':')));
        }
        return frames;
    }

private:
    // Sends the marker until one more of it than before is printed.
    bool markerCameThrough(int tries)
    {
        // Sending to a broadcast address is refused unless SO_BROADCAST is set on the socket. Port
        // 6038 lets the marker through the capture filter.
        const QString send = QStringLiteral("import socket\ns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                                            "s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)\n"
                                            "s.sendto(b'%1', ('%2', 6038))\n")
                                 .arg(QString::fromLatin1(Marker), m_broadcast);
        const QByteArray marker = QByteArray(Marker).toHex();
        // The output may hold markers from an earlier call, so a new one is recognised by a higher
        // count, not by its presence.
        const int before = QByteArray(m_output).replace(':', "").count(marker);
        for (int turn = 0; turn < tries; ++turn) {
            // execute() waits for the script to end, and each turn sends one more marker, so one
            // lost before the filter was attached does no harm.
            QProcess::execute(QStringLiteral(TIRNEL_PYTHON), {QStringLiteral("-c"), send});
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardOutput();
            if (QByteArray(m_output).replace(':', "").count(marker) > before)
                return true;
        }
        return false;
    }

    static constexpr const char *Marker = "capture marker";
    QProcess m_process;
    QByteArray m_output;
    QString m_broadcast;
};

// The packet type of a captured KiNET datagram, or -1.
int capturedType(const QString &frame)
{
    // The payload follows the space in a frame from stop(). The type is in bytes 6 and 7, low byte
    // first: 0401dc4a01000100... has 01 00 there, which gives 0x0001.
    const QByteArray bytes = QByteArray::fromHex(frame.section(QLatin1Char(' '), 1).toLatin1());
    return bytes.size() >= 8 ? int(uchar(bytes[6])) | int(uchar(bytes[7])) << 8 : -1;
}

} // namespace

TEST_F(DiscoveredKinetSuppliesTest, RecordsMergeIntoRowsAndPortColumns)
{
    DiscoveredKinetPowerSupplies model(&library, db);
    // Checks the model's signals and indices against Qt's rules as records come in; in Fatal mode
    // a breach ends the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy columnsInserted(&model, &QAbstractItemModel::columnsInserted);

    // A 2-port type (prefix 0x3000), a non-matching info text.
    deliver(model, supplyRecord(ADDRESS, 0x30000000, "no pattern here"));
    ASSERT_EQ(model.rowCount(), 1);
    // Four fixed columns plus the two ports of the type. Port n is in column n + 3.
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("PDS-60ca 24V DMX/Ethernet"));
    EXPECT_EQ(cell(model, 0, 1), QStringLiteral("Lobby"));
    EXPECT_EQ(cell(model, 0, 2), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(cell(model, 0, 3), QStringLiteral("00:1a:2b:3c:4d:5e"));
    // A port the type has starts at 0, a valid value; a port that is missing has no value at all.
    EXPECT_EQ(model.index(0, 4).data().toUInt(), 0u);
    EXPECT_EQ(model.index(0, 0).data(DiscoveredKinetPowerSupplies::PortCountRole).toUInt(), 2u);
    EXPECT_TRUE(model.index(0, 0).data(DiscoveredKinetPowerSupplies::ChromasicRole).toBool());
    EXPECT_EQ(model.index(0, 0).data(DiscoveredKinetPowerSupplies::ProtocolVersionRole).toInt(), 2);
    EXPECT_EQ(model.index(0, 0).data(DiscoveredKinetPowerSupplies::AddressRole).toUInt(), ADDRESS);
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // The same supply again, and records for an address nobody listed: nothing.
    deliver(model, supplyRecord(ADDRESS, 0x30000000));
    deliver(model, portRecord(3, 0x0A0A0A0A, 7));
    deliver(model, portRecord(2, 0x0A0A0A0A, 0));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 6);

    // Port 5 later: the columns grow once, from 6 to 9; ports 3 and 4 have no value.
    deliver(model, portRecord(4, ADDRESS, 5, 7));
    deliver(model, portRecord(3, ADDRESS, 1));
    deliver(model, portRecord(5, ADDRESS, 1));
    // Port 5 needs column 8, so there are nine columns. The records for port 1 add none, as its
    // column came with the type.
    EXPECT_EQ(model.columnCount(), 9);
    // One insertion for the type's two ports and one for the step from 6 to 9, which covers three
    // columns at once.
    EXPECT_EQ(columnsInserted.count(), 2);
    EXPECT_EQ(model.headerData(8, Qt::Horizontal).toString(), QStringLiteral("Port 5"));
    EXPECT_FALSE(model.headerData(9, Qt::Horizontal).isValid());
    EXPECT_EQ(model.index(0, 8).data().toUInt(), 7u);
    // The kind 3 and kind 5 records for port 1 brought its value from 0 to 2, while the kind 4
    // record set port 5 to the 7 it carried.
    EXPECT_EQ(model.index(0, 4).data().toUInt(), 2u);
    // Column 6 is port 3, there just to fill the gap before port 5. It is drawn with the disabled
    // background, unlike column 4, a port the supply has.
    EXPECT_FALSE(model.index(0, 6).data().isValid());
    EXPECT_EQ(model.index(0, 6).data(Qt::BackgroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Base));
    EXPECT_FALSE(model.index(0, 4).data(Qt::BackgroundRole).isValid());

    // Ports no port table can name are dropped, so one stray reply cannot grow the table.
    for (uint32_t port : {0u, 256u, 4000000000u})
        deliver(model, portRecord(3, ADDRESS, port));
    // Kind 4 carries a count but its port number gets the same range check. Without that check a
    // single record could ask for four billion columns.
    deliver(model, portRecord(4, ADDRESS, 4000000000u, 1));
    EXPECT_EQ(model.columnCount(), 9);

    // Kinds past 6 are ignored.
    deliver(model, portRecord(9, ADDRESS, 12));
    // Port 12 would have made 16 columns, so an unchanged 9 shows that the record was dropped.
    EXPECT_EQ(model.columnCount(), 9);

    const QStringList headers = [&] {
        QStringList out;
        for (int c = 0; c < model.columnCount(); ++c)
            out << model.headerData(c, Qt::Horizontal).toString();
        return out;
    }();
    EXPECT_EQ(headers, (QStringList{"Type", "Name", "IP Address", "MAC Address", "Port 1", "Port 2", "Port 3",
                                    "Port 4", "Port 5"}));
}

TEST_F(DiscoveredKinetSuppliesTest, UnknownTypesInfoTextAndSorting)
{
    DiscoveredKinetPowerSupplies model(&library, db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // An unknown product key: the device text stands in, no ports, greyed.
    deliver(model, supplyRecord(ADDRESS, 0x12340000, "M:Maker D:Fancy Box #:42 R:7"));
    deliver(model, supplyRecord(ADDRESS + 1, 0x12340000, "", {0x00, 0x1b, 0, 0, 0, 0}));
    ASSERT_EQ(model.rowCount(), 2);
    // The device name is the part of the info text between "D:" and "#:". The second supply sent
    // no text, so its type cell stays empty.
    EXPECT_EQ(cell(model, 0, 0), QStringLiteral("Fancy Box"));
    EXPECT_EQ(cell(model, 0, 0, DiscoveredKinetPowerSupplies::TypeNameRole), QStringLiteral("Fancy Box"));
    EXPECT_EQ(cell(model, 1, 0), QString());
    EXPECT_EQ(model.index(0, 0).data(DiscoveredKinetPowerSupplies::PortCountRole), QVariant(0));
    EXPECT_FALSE(model.index(0, 0).data(DiscoveredKinetPowerSupplies::ChromasicRole).toBool());
    // With an unknown type and no port reported yet the row cannot be selected, and its text
    // colour comes from the disabled palette.
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::NoItemFlags);
    EXPECT_EQ(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));

    // A port record makes the row selectable.
    deliver(model, portRecord(6, ADDRESS, 1));
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.index(0, 2).data(Qt::ForegroundRole).value<QColor>(),
              QGuiApplication::palette().color(QPalette::Active, QPalette::Text));

    const int sort = DiscoveredKinetPowerSupplies::SortRole;
    EXPECT_EQ(model.index(0, 2).data(sort).toUInt(), ADDRESS);
    // The MAC address is sorted as a 48-bit number with its first byte on top, so 00:1a:... comes
    // before 00:1b:....
    EXPECT_LT(model.index(0, 3).data(sort).toULongLong(), model.index(1, 3).data(sort).toULongLong());
    EXPECT_EQ(model.index(0, 3).data(sort).toULongLong(), 0x001a2b3c4d5eull);

    struct Case
    {
        const char *text;
        const char *device;
    };
    // A device is found only when "M:", "D:" and "#:" are all there; "R:" may be missing. A device
    // name may contain spaces, as "B C" does, and a text without the maker or the number gives an
    // empty name.
    for (const Case &c : {Case{"M:A D:B #:C", "B"}, Case{"M:A D:B C #:1 R:2", "B C"}, Case{"D:B #:C", ""},
                          Case{"", ""}, Case{"M:x D:y", ""}})
        EXPECT_EQ(DiscoveredKinetPowerSupplies::parseInfoText(c.text), QLatin1String(c.device)) << c.text;
}

TEST_F(DiscoveredKinetSuppliesTest, UsedFlagsFollowTheProject)
{
    DiscoveredKinetPowerSupplies model(&library, db);
    // Marked before the records come in, so the row has to look up its used flag as it is added.
    committed([&] { UsageTracker::setKinetPowerSupplyIdentity(ADDRESS, 6, true, db); });

    deliver(model, supplyRecord(ADDRESS, 0x30000000));
    deliver(model, supplyRecord(ADDRESS + 1, 0x30000000));
    // A used supply cannot be selected although its type and ports are known; its neighbour at
    // ADDRESS + 1 is not affected.
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(1, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Drops the flags in the model while the project still uses the address. One signal spans row
    // 0 from column 0 to 5, and the row that was not used gets none.
    model.clearUsedFlags();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed[0][1].toModelIndex(), model.index(0, 5));
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    // Reads the project again, which still uses the address, so the row is disabled once more.
    model.refreshUsedFlags();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::NoItemFlags);
    model.refreshUsedFlags();
    EXPECT_EQ(changed.count(), 2) << "nothing changed, nothing signalled";

    committed([&] { UsageTracker::setKinetPowerSupplyIdentity(ADDRESS, 6, false, db); });
    // A refresh works both ways: once the project has let go of the address, the row becomes
    // selectable again.
    model.refreshUsedFlags();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

namespace {

// Spins the event loop until the condition holds, at most `ms`.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    // What a worker posts is handled only while events are processed, so waiting has to run the
    // loop. The condition is tested once more at the end, so one met in the last turn still
    // counts.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

struct ProgressLog
{
    explicit ProgressLog(DiscoveredKinetPowerSupplies &model)
    {
        QObject::connect(&model, &DiscoveredKinetPowerSupplies::progress,
                         [this](int current, int total) { seen.emplace_back(current, total); });
    }
    bool reached(int current, int total) const
    {
        // Compares the latest step alone, so a value that was passed on the way does not count as
        // reached.
        return !seen.empty() && seen.back() == std::make_pair(current, total);
    }
    // Keeps the whole sequence, so tests can check its order and that no unexpected step came in
    // between.
    std::vector<std::pair<int, int>> seen;
};

} // namespace

TEST_F(DiscoveredKinetSuppliesTest, WithoutUsableInterfacesStepsCompleteAtOnce)
{
    DiscoveredKinetPowerSupplies model(&library, db);
    ProgressLog log(model);
    model.start({});
    EXPECT_TRUE(spinUntil([&] { return !model.isRunning(); }, 5000));
    // One more pass handles progress that may still be queued when the model stops running.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.seen, (std::vector<std::pair<int, int>>{{0, 0}}));

    // Indices that name no interface.
    log.seen.clear();
    model.start({100000, 100001});
    EXPECT_TRUE(spinUntil([&] { return log.reached(200, 200); }, 5000));
    // Progress counts 100 per interface: two make a total of 200, and each one that cannot be
    // opened completes its hundred at once. The empty list above gave the single step {0, 0}.
    EXPECT_EQ(log.seen, (std::vector<std::pair<int, int>>{{0, 200}, {100, 200}, {200, 200}}));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentInterface(), -1);
}

TEST_F(DiscoveredKinetSuppliesTest, DiscoversFakeSuppliesAndStopsBetweenWindows)
{
    // Outside a namespace the test is handed to rerunInNamespace, with a command that brings up
    // the loopback interface, and the rest of this body is skipped here.
    if (!NetNamespace::insideNamespace())
        return NetNamespace::rerunInNamespace("ip link set lo up");
    FakeKinet::FakeSupplies supplies;
    ASSERT_TRUE(supplies.start());
    const int32_t adapter = FakeKinet::adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    // A missing tshark fails the test; it is not skipped.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
        << "tshark comes with scripts/install-deps.sh";
    KinetCapture capture;
    // Started before the model, so the first request on the wire is captured as well.
    ASSERT_TRUE(capture.start(QStringLiteral("k0"), QStringLiteral("10.39.0.255")));

    DiscoveredKinetPowerSupplies model(&library, db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ProgressLog log(model);

    // Three windows; stop in the second.
    model.start({adapter, adapter, adapter});
    // start() returns while the run goes on, with the interface of the first window already set.
    // The same adapter given three times makes three windows.
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(model.currentInterface(), adapter);
    // Each window accounts for 100 of the 300 steps, so a value above 100 means that the second
    // window is under way.
    ASSERT_TRUE(spinUntil([&] { return !log.seen.empty() && log.seen.back().first > 100; }, 25000))
        << ::testing::PrintToString(log.seen);
    model.stop();
    // After a stop the progress still ends at the full total, so whoever shows it sees it complete
    // although the third window did not run.
    ASSERT_TRUE(spinUntil([&] { return log.reached(300, 300); }, 5000));
    EXPECT_TRUE(spinUntil([&] { return !model.isRunning(); }, 2000));
    for (const auto &p : log.seen) {
        EXPECT_LE(p.first, 300);
        EXPECT_EQ(p.second, 300);
    }
    // Pairs compare by current step first and the total stays the same, so a sorted log means that
    // progress did not run backwards.
    EXPECT_TRUE(std::is_sorted(log.seen.begin(), log.seen.end()));

    // Both supplies once, though each answered twice; the second's port lists and counts.
    ASSERT_EQ(model.rowCount(), 2);
    QStringList addresses{cell(model, 0, 2), cell(model, 1, 2)};
    // The supplies may answer in either order, so addresses are sorted here and the second
    // supply's row is looked up below.
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{"10.39.0.2", "10.39.0.3"}));
    const int second = cell(model, 0, 2) == QLatin1String("10.39.0.3") ? 0 : 1;
    EXPECT_EQ(cell(model, second, 1), QStringLiteral("SN-0002"));
    // Four fixed columns plus ports 1 to 10 make 14, which puts port 10 in column 13.
    EXPECT_EQ(model.columnCount(), 14) << "port 10 is the highest any supply named";
    // Counts add up over the windows of one run, and two windows ran.
    EXPECT_EQ(model.index(second, 13).data().toUInt(), 2u) << "one per window";

    // The capture ends first: the supplies' end takes the veth pair, and with
    // it the route of the capture's last marker.
    const QStringList frames = capture.stop();
    const std::vector<QJsonObject> packets = supplies.finish();
    int discoveries = 0;
    for (const QJsonObject &p : packets)
        discoveries += p.value(QStringLiteral("type")).toInt() == 0x0001 ? 1 : 0;
    EXPECT_EQ(discoveries, 2) << "the third window never ran";

    // On the wire: the request to the directed broadcast address, once per
    // window that ran; each supply probed with 512 zero levels in its own
    // version, then (version 2) the port query, then its status query.
    ASSERT_FALSE(frames.isEmpty());
    // A list for each destination pins the order of packets to one supply without asking for any
    // order between the two supplies.
    QStringList requests, atFirst, atSecond;
    for (const QString &frame : frames) {
        const QString route = frame.section(QLatin1Char(' '), 0, 0);
        if (route.startsWith(QLatin1String("10.39.0.1>10.39.0.255:")))
            requests << frame;
        const int type = capturedType(frame);
        // Two hex digits make one byte. Entries read as type in hex, then size: "101/533" is type
        // 0x0101 with 533 bytes, 21 of header and 512 levels.
        const int size = frame.section(QLatin1Char(' '), 1).size() / 2;
        if (route == QLatin1String("10.39.0.1>10.39.0.2:6038"))
            atFirst << QStringLiteral("%1/%2").arg(type, 0, 16).arg(size);
        if (route == QLatin1String("10.39.0.1>10.39.0.3:6038"))
            atSecond << QStringLiteral("%1/%2").arg(type, 0, 16).arg(size);
    }
    const QString request = QStringLiteral("10.39.0.1>10.39.0.255:6038 0401dc4a01000100000000000a01fafa");
    // Two identical requests, one for each window that ran.
    EXPECT_EQ(requests, QStringList() << request << request) << frames.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(atFirst, (QStringList{"101/533", "201/16", "101/533", "201/16"}));
    // The version 2 supply gets three packets per window and the other supply two. Comparing whole
    // lists also catches an extra or repeated packet.
    EXPECT_EQ(atSecond, (QStringList{"108/536", "a/16", "207/16", "108/536", "a/16", "207/16"}));
    const QByteArray zeroLevels = QByteArray(512, '\0').toHex();
    for (const QString &frame : frames)
        if (capturedType(frame) == 0x0101 || capturedType(frame) == 0x0108) {
            // Checked on the raw bytes because the sizes alone do not show that the levels were
            // zero; a probe with other levels could light the fixtures.
            EXPECT_TRUE(frame.endsWith(QString::fromLatin1(zeroLevels))) << frame.toStdString();
        }
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                            [](const QString &f) { return f.startsWith(QLatin1String("10.39.0.3>10.39.0.1:")); }))
        << "the supplies' replies are on the wire too";
}

TEST_F(DiscoveredKinetSuppliesTest, ARestartDropsTheEarlierRun)
{
    if (!NetNamespace::insideNamespace())
        return NetNamespace::rerunInNamespace("ip link set lo up");
    FakeKinet::FakeSupplies supplies;
    ASSERT_TRUE(supplies.start());
    const int32_t adapter = FakeKinet::adapterNamed("k0");
    ASSERT_GE(adapter, 0);

    DiscoveredKinetPowerSupplies model(&library, db);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.start({adapter, adapter});
    // Rows appear as the replies arrive, so this wait can end while the run still has listening to
    // do, which the restart needs.
    ASSERT_TRUE(spinUntil([&] { return model.rowCount() == 2; }, 10000));

    // The old worker is told to stop, not waited out, and nothing it posted shows.
    ProgressLog log(model);
    QElapsedTimer joined;
    joined.start();
    // Restarted while the first run may still be active; the one interface makes a total of 100,
    // so a step from the earlier run, with its total of 200, would stand out in the log.
    model.start({100000});
    EXPECT_LT(joined.elapsed(), 14000) << "the restart sat out the listening window";
    ASSERT_TRUE(spinUntil([&] { return log.reached(100, 100); }, 5000));
    // The condition never holds, so this runs the event loop for the full 300 ms and gives late
    // records or progress of the earlier run time to arrive before the checks.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(model.rowCount(), 0);
    // The port columns go with the rows, leaving the four fixed ones.
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(log.seen, (std::vector<std::pair<int, int>>{{0, 100}, {100, 100}}));
    supplies.finish();
}
