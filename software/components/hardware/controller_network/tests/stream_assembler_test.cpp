#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/stream_assembler.h"

#include "feed_device.h"
#include "network_test_support.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

QByteArray messageOf(uint16_t type, int length, char fill)
{
    QByteArray m(length, fill);
    const char head[] = {'\x93', '\x81', '\x7F', '\x5D', 0, 0, char(length >> 8), char(length), char(type >> 8),
                         char(type), 0, 0};
    m.replace(0, 12, QByteArray(head, 12));
    return m;
}

struct Stream
{
    QByteArray bytes;
    std::vector<QByteArray> expected;
};

// Garbage, whole messages, a magic after a stray first magic byte, headers of
// impossible lengths: what the stream holds and which messages it yields.
Stream mixedStream()
{
    const QByteArray a = messageOf(NetMessage::CONFIG_REQUEST, 12, 0);
    const QByteArray lost = messageOf(NetMessage::LOG, 20, 'l');
    const QByteArray c = messageOf(NetMessage::LOG, 17, 'c');
    const QByteArray tooLong = messageOf(NetMessage::LOG, 10001, 't').left(30);
    const QByteArray d = messageOf(NetMessage::CLOUD_STATUS, 13, 'd');
    const QByteArray tooShort = messageOf(NetMessage::LOG, 12, 's').replace(6, 2, QByteArray("\0\x05", 2));
    const QByteArray e = messageOf(NetMessage::RESULT, 20, 'e');
    Stream s;
    s.bytes = QByteArray("xy\x81") + a + QByteArray("\x93") + lost + c + tooLong + d + tooShort + e +
              QByteArray("\x93\x81\x7F");
    s.expected = {a, c, d, e};
    return s;
}

std::vector<QByteArray> drain(QIODevice &device, int &position, QByteArray &buffer)
{
    std::vector<QByteArray> out;
    QByteArray message;
    while (device.bytesAvailable() > 0) {
        if (StreamAssembler::next(device, position, buffer, message))
            out.push_back(message);
    }
    return out;
}

} // namespace

TEST(StreamAssembler, YieldsWholeMessagesWhereverTheStreamIsCut)
{
    const Stream s = mixedStream();
    for (int cut = 0; cut <= s.bytes.size(); ++cut) {
        FeedDevice device;
        int position = 0;
        QByteArray buffer;
        device.feed(s.bytes.left(cut));
        std::vector<QByteArray> got = drain(device, position, buffer);
        device.feed(s.bytes.mid(cut));
        for (const QByteArray &m : drain(device, position, buffer))
            got.push_back(m);
        ASSERT_EQ(got, s.expected) << "cut at " << cut;
        EXPECT_EQ(position, 3) << "the trailing magic bytes are held"; // 93 81 7F matched
    }
    // Byte by byte.
    FeedDevice device;
    int position = 0;
    QByteArray buffer;
    std::vector<QByteArray> got;
    for (char c : s.bytes) {
        device.feed(QByteArray(1, c));
        for (const QByteArray &m : drain(device, position, buffer))
            got.push_back(m);
    }
    EXPECT_EQ(got, s.expected);
}

TEST(StreamAssembler, LengthLimits)
{
    const QByteArray largest = messageOf(NetMessage::LOG, 10000, 'x');
    const QByteArray next = messageOf(NetMessage::CLOUD_STATUS, 13, 'n');
    FeedDevice device;
    int position = 0;
    QByteArray buffer;
    device.feed(largest + messageOf(NetMessage::LOG, 10001, 'y') + next);
    EXPECT_EQ(drain(device, position, buffer), (std::vector<QByteArray>{largest, next}));
}

TEST(StreamAssembler, RealSessionStreamCutAtEveryByte)
{
    NetTest::application();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, server.serverPort());
    ASSERT_TRUE(sender.waitForConnected(5000));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket *receiver = server.nextPendingConnection();
    sender.setSocketOption(QAbstractSocket::LowDelayOption, 1);

    const Stream s = mixedStream();
    int position = 0;
    QByteArray buffer;
    qint64 consumed = 0;
    const auto receiveUpTo = [&](qint64 total, std::vector<QByteArray> &got) {
        while (consumed < total) {
            if (receiver->bytesAvailable() == 0 && !receiver->waitForReadyRead(5000))
                return false;
            consumed += receiver->bytesAvailable();
            for (const QByteArray &m : drain(*receiver, position, buffer))
                got.push_back(m);
        }
        return true;
    };
    for (int cut = 1; cut < s.bytes.size(); ++cut) {
        std::vector<QByteArray> got;
        const qint64 start = consumed;
        sender.write(s.bytes.left(cut));
        ASSERT_TRUE(sender.waitForBytesWritten(5000));
        ASSERT_TRUE(receiveUpTo(start + cut, got));
        sender.write(s.bytes.mid(cut));
        ASSERT_TRUE(sender.waitForBytesWritten(5000));
        ASSERT_TRUE(receiveUpTo(start + s.bytes.size(), got));
        // Each pass ends inside a magic: the next pass's first bytes complete no
        // message of their own, so every pass yields the same messages.
        ASSERT_EQ(got, s.expected) << "cut at " << cut;
    }
}
