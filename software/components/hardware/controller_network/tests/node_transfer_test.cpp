// Uploads to and downloads from a fake controller: blocks paced by its
// acknowledgements, the firmware digest, its error codes, silence, resets and
// cancelling. The files are real; what arrived is checked with cmp and
// md5sum. Every test runs itself again inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/transfer_rules.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <limits>

using NetTest::FoundNode;
using NetTest::LogCapture;
using NetTest::nodeSpec;
using NetTest::Raw;
using NetTest::sendTcp;
using NetTest::spin;
using NetTest::waitForMessage;
using NetTest::waitUntil;

namespace {

// A file of pseudo-random bytes, open for reading.
QSharedPointer<QIODevice> makeFile(QTemporaryDir &dir, const QString &name, int size, QByteArray *contents = nullptr)
{
    QByteArray bytes(size, '\0');
    uint32_t x = 0x12345678u + uint32_t(size);
    for (char &c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    QFile out(dir.filePath(name));
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    out.close();
    auto file = QSharedPointer<QFile>::create(dir.filePath(name));
    file->open(QIODevice::ReadOnly);
    if (contents)
        *contents = bytes;
    return file;
}

QString toolOutput(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLatin1(p.readAllStandardOutput());
}

// The first bytes of `received` are the file's; with a digest, the last 16 its MD5.
void expectArrived(const QString &file, const QString &received, qint64 fileSize, bool digest)
{
    int code = -1;
    toolOutput("cmp", {"-n", QString::number(fileSize), file, received}, &code);
    EXPECT_EQ(code, 0) << "file bytes differ";
    QFile r(received);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    const QByteArray all = r.readAll();
    ASSERT_EQ(all.size(), fileSize + (digest ? 16 : 0));
    if (digest) {
        const QString md5 = toolOutput("md5sum", {file}).section(' ', 0, 0);
        EXPECT_EQ(all.right(16).toHex(), md5.toLatin1());
    }
}

QJsonObject uploadSpec(const QString &path)
{
    QJsonObject spec = nodeSpec();
    spec["upload_path"] = path;
    return spec;
}

int lastResult(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(1).toInt();
}

} // namespace

TEST(NodeTransfer, ProjectsAndFirmwareArriveWholeInTheirWindow)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QTemporaryDir dir;
    const QString received = dir.filePath("received");
    QJsonObject spec = uploadSpec(received);
    ASSERT_TRUE(n.start(spec));
    QSignalSpy progress(&n.controller, &NodeController::nodeUploadProgress);
    QSignalSpy results(&n.controller, &NodeController::nodeUploadResult);
    QSignalSpy lost(&n.controller, &NodeController::nodeLost);
    LogCapture log;

    // Nothing to send: refused.
    EXPECT_FALSE(n.controller.uploadFile(n.key, makeFile(dir, "empty", 0), 1));
    EXPECT_FALSE(n.controller.uploadFile(NetTest::controllerKey("NOPE"), makeFile(dir, "one", 1), 1));

    struct Case
    {
        int size;
        bool firmware;
    };
    const Case cases[] = {{32769, false}, {3 * 1024 * 1024 + 123, false}, {1020, true}, {0, true},
                          {5 * 1024 * 1024 + 7, true}};
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        // The small uploads are looked at block by block.
        spec["log_blocks"] = c.size <= 32769;
        n.fake.command(spec);
        ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(n.key); }, 15000));
        const QString name = QString("file%1").arg(index++);
        const auto file = makeFile(dir, name, c.size);
        const int resultsBefore = results.count();
        const size_t from = n.fake.eventCount();
        progress.clear();
        if (c.firmware)
            ASSERT_TRUE(n.controller.uploadFirmware(n.key, file));
        else
            ASSERT_TRUE(n.controller.uploadFile(n.key, file, 1));
        EXPECT_FALSE(n.controller.uploadFile(n.key, file, 1)) << "one transfer at a time";
        ASSERT_TRUE(waitUntil([&] { return results.count() > resultsBefore; }, 60000));
        EXPECT_EQ(lastResult(results), 0);
        const qint64 total = c.size + (c.firmware ? 16 : 0);
        expectArrived(dir.filePath(name), received, c.size, c.firmware);
        EXPECT_TRUE(n.fake.waitForEvent("upload_gap", 0).isEmpty());
        const QJsonObject begin = n.fake.waitFor(
            [](const QJsonObject &e) { return e.value("event") == QLatin1String("upload_begin"); }, 1000, from);
        EXPECT_EQ(begin.value("kind").toInt(), c.firmware ? 3 : 2);
        EXPECT_EQ(begin.value("total").toDouble(), double(total));
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.first().at(1).toInt(), 0);
        EXPECT_EQ(progress.last().at(1).toInt(), int(total >> 10));
        EXPECT_EQ(progress.last().at(2).toInt(), int(total >> 10));
        if (c.size == 1020) {
            // 1020 file bytes and 4 of the digest, then the other 12.
            const QByteArray first = waitForMessage(n.fake, "tcp", NetMessage::FILE_BEGIN, from);
            EXPECT_EQ(first.size(), 24 + 1024);
            const QByteArray second = waitForMessage(n.fake, "tcp", NetMessage::FILE_DATA, from);
            EXPECT_EQ(second.size(), 24 + 12);
            EXPECT_EQ(second.mid(16, 8), QByteArray::fromHex("0000000000000400"));
        }
        if (c.size == 0) {
            const QByteArray only = waitForMessage(n.fake, "tcp", NetMessage::FILE_BEGIN, from);
            EXPECT_EQ(only.mid(24).toHex(), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
        }
        if (c.firmware) {
            // The node restarts into its new firmware and is found again.
            EXPECT_GE(lost.count(), 1);
            EXPECT_TRUE(log.contains("Orbisk Control C0FFEE lost (firmware reload)"));
        }
    }
}

TEST(NodeTransfer, NodeErrorsSilenceResetsAndCancelling)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QTemporaryDir dir;
    const QString received = dir.filePath("received");
    QJsonObject spec = uploadSpec(received);
    ASSERT_TRUE(n.start(spec));
    // Time-outs are shortened, though not below what a loaded machine needs for 20000 bytes.
    n.controller.setTimeoutDivisor(2);
    QSignalSpy progress(&n.controller, &NodeController::nodeUploadProgress);
    QSignalSpy results(&n.controller, &NodeController::nodeUploadResult);

    // Outside a transfer an acknowledgement means nothing.
    n.fake.command(sendTcp("C0FFEE", Raw(NetMessage::FILE_ACK, 24).at(16, {0, 0, 0, 0, 0, 0, 4, 0}).bytes));
    spin(200);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(results.isEmpty());

    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    struct Case
    {
        const char *what;
        QJsonObject ack;
        int result;
    };
    const Case cases[] = {
        {"third error", {{"ack", "code"}, {"ack_code", QString::number(top - 2)}}, 6},
        {"second error", {{"ack", "code"}, {"ack_code", QString::number(top - 1)}}, 4},
        {"lowest error", {{"ack", "code"}, {"ack_code", QString::number(top - 100)}}, 3},
        {"beyond the file, not an error", {{"ack", "code"}, {"ack_code", QString::number(top - 101)}}, 1},
        {"silent node", {{"ack", "never"}}, 1},
        {"reset mid-transfer", {{"ack", "reset"}, {"reset_after", 4096}}, 2},
        {"preparing first", {{"ack", "prepare"}, {"prepare_value", -2048}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject s = spec;
        for (auto it = c.ack.begin(); it != c.ack.end(); ++it)
            s[it.key()] = it.value();
        n.fake.command(s);
        ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(n.key); }, 15000));
        progress.clear();
        const int before = results.count();
        ASSERT_TRUE(n.controller.uploadFile(n.key, makeFile(dir, "project", 20000), 1));
        ASSERT_TRUE(waitUntil([&] { return results.count() > before; }, 15000));
        EXPECT_EQ(lastResult(results), c.result);
        EXPECT_FALSE(n.controller.nodeInfo(n.key).flags & NodeInfo::NODE_UPLOADING);
        if (c.result == 0) {
            // (total - 2048) >> 10 of total >> 9 while the node prepares.
            bool preparing = false;
            for (const auto &p : progress)
                preparing |= p.at(1).toInt() == (20000 - 2048) >> 10 && p.at(2).toInt() == 20000 >> 9;
            EXPECT_TRUE(preparing);
        }
    }

    // Cancelling tells the node.
    spec["ack"] = "never";
    n.fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(n.key); }, 15000));
    n.controller.setTimeoutDivisor(1);
    const size_t from = n.fake.eventCount();
    ASSERT_TRUE(n.controller.uploadFile(n.key, makeFile(dir, "project", 20000), 1));
    EXPECT_FALSE(n.controller.cancelDownload(n.key));
    EXPECT_TRUE(n.controller.cancelUpload(n.key));
    EXPECT_EQ(lastResult(results), 5);
    EXPECT_FALSE(n.controller.cancelUpload(n.key));
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::TRANSFER_CANCEL, from).size(), 12);
}

TEST(NodeTransfer, FirmwareWaitsForTheSessionAndNeedsTheSubnet)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QTemporaryDir dir;
    const QString received = dir.filePath("received");
    ASSERT_TRUE(n.startUnusable(uploadSpec(received)));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).version == SoftwareVersion(1, 0, 2); }));
    QSignalSpy results(&n.controller, &NodeController::nodeUploadResult);
    EXPECT_FALSE(n.controller.isNodeUsable(n.key));

    // Not connected: the session comes first, then the blocks from the first on.
    ASSERT_TRUE(n.controller.uploadFirmware(n.key, makeFile(dir, "firmware", 70000)));
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, 20000));
    EXPECT_EQ(lastResult(results), 0);
    EXPECT_TRUE(n.fake.waitForEvent("upload_gap", 0).isEmpty());
    expectArrived(dir.filePath("firmware"), received, 70000, true);

    // Off the subnet nothing could reach the node, so nothing starts.
    const Discovery::ReplyMap far{{"type", "WOB"}, {"serial", "FAR1"}, {"port", "38100"}, {"version", "1.0.1"},
                                  {"subnet", "24"}};
    n.controller.onDiscoveryReply(far, QHostAddress("10.99.0.5"), 38007,
                                  QNetworkInterface::interfaceFromName("v0").index());
    const NodeKey farKey = NetTest::controllerKey("FAR1");
    ASSERT_TRUE(n.controller.nodeInfo(farKey).flags & NodeInfo::NODE_OFF_SUBNET);
    EXPECT_FALSE(n.controller.uploadFirmware(farKey, makeFile(dir, "firmware2", 100)));
}

TEST(NodeTransfer, ProjectDownloads)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QTemporaryDir dir;
    QByteArray content;
    makeFile(dir, "content", 2500, &content);
    QJsonObject spec = nodeSpec();
    spec["download"] = QString::fromLatin1(content.toHex());
    ASSERT_TRUE(n.start(spec));
    n.controller.setTimeoutDivisor(10);
    QSignalSpy progress(&n.controller, &NodeController::nodeDownloadProgress);
    QSignalSpy results(&n.controller, &NodeController::nodeDownloadResult);

    const auto destination = [&](const QString &name) {
        auto file = QSharedPointer<QFile>::create(dir.filePath(name));
        file->open(QIODevice::WriteOnly);
        return file;
    };
    size_t from = n.fake.eventCount();
    auto first = destination("first");
    ASSERT_TRUE(n.controller.requestFile(n.key, TransferRules::PROJECT_DOWNLOAD, first));
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::FILE_REQUEST, from).toHex(),
              QByteArray("93817f5d0000000d00310000ff"));
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(lastResult(results), 0);
    first->close();
    int code = -1;
    toolOutput("cmp", {dir.filePath("content"), dir.filePath("first")}, &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(progress.size(), 4);
    EXPECT_EQ(progress.at(0).at(1).toInt(), 0);
    EXPECT_EQ(progress.at(3).at(1).toInt(), 2500);

    // Data after the end changes nothing.
    n.fake.command(sendTcp("C0FFEE", Raw(NetMessage::FILE_DATA, 30).text(24, "late!!").bytes));
    spin(200);
    EXPECT_EQ(QFileInfo(dir.filePath("first")).size(), 2500);
    EXPECT_EQ(results.size(), 1);

    // An empty project ends at once; a node that falls silent times out.
    spec["download"] = "";
    n.fake.command(spec);
    ASSERT_TRUE(n.controller.requestFile(n.key, 255, destination("empty")));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(lastResult(results), 0);
    // A last message shorter than a data message's fields ends it as well.
    spec["download"] = QString::fromLatin1(content.toHex());
    spec["download_end"] = "short";
    n.fake.command(spec);
    auto shortEnd = destination("short");
    ASSERT_TRUE(n.controller.requestFile(n.key, 255, shortEnd));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 3; }));
    EXPECT_EQ(lastResult(results), 0);
    shortEnd->close();
    EXPECT_EQ(QFileInfo(dir.filePath("short")).size(), 2500);
    spec["download_end"] = "silence";
    n.fake.command(spec);
    ASSERT_TRUE(n.controller.requestFile(n.key, 255, destination("silent")));
    EXPECT_FALSE(n.controller.requestFile(n.key, 255, destination("again"))) << "one transfer at a time";
    EXPECT_FALSE(n.controller.uploadFile(n.key, makeFile(dir, "upload", 10), 1));
    ASSERT_TRUE(waitUntil([&] { return results.size() == 4; }));
    EXPECT_EQ(lastResult(results), 1);

    from = n.fake.eventCount();
    n.controller.setTimeoutDivisor(1);
    ASSERT_TRUE(n.controller.requestFile(n.key, 255, destination("cancelled")));
    EXPECT_TRUE(n.controller.cancelDownload(n.key));
    EXPECT_EQ(lastResult(results), 5);
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::TRANSFER_CANCEL, from).size(), 12);

    NodeKey other = n.key;
    other.deviceType = 3;
    EXPECT_FALSE(n.controller.requestFile(other, 255, destination("other")));
}

TEST(NodeTransfer, AcknowledgementsGoOnDuringAReplyWait)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QTemporaryDir dir;
    const QString received = dir.filePath("received");
    QJsonObject spec = uploadSpec(received);
    ASSERT_TRUE(n.start(spec));
    // The clock request gets no answer, so its wait runs its full time.
    spec["mute"] = true;
    n.fake.command(spec);
    n.controller.setTimeoutDivisor(2);
    QSignalSpy results(&n.controller, &NodeController::nodeUploadResult);
    bool endedDuringWait = false;
    QObject context;
    QObject::connect(&n.controller, &NodeController::nodeUploadResult, &context,
                     [&] { endedDuringWait = n.controller.isWaiting(); });
    const auto file = makeFile(dir, "project", 200000);
    ASSERT_TRUE(n.controller.uploadFile(n.key, file, 1));
    EXPECT_FALSE(n.controller.setNodeClock(n.key, QDateTime(QDate(2024, 3, 10), QTime(12, 0))));
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(lastResult(results), 0);
    EXPECT_TRUE(endedDuringWait);
    int code = -1;
    toolOutput("cmp", {dir.filePath("project"), received}, &code);
    EXPECT_EQ(code, 0);
}
