// An upload to an acknowledging node on loopback against plain socket writes
// to a reading peer, and DALI frames with their address records' stream round
// trip against memcpy of the same bytes; each reference runs in the same run.

#include "hardware/controller_network/node_controller.h"
#include "hardware/dali/dali_frames.h"
#include "lx_objects/programming/dali_address.h"
#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"

#include "bench_timing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int64_t UPLOAD_SIZE = 64ll << 20;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "controller_network_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A peer on 127.0.0.1 in a thread of its own. As a node it opens the session,
// answers the identify and acknowledges with the bytes received so far, after
// every block or once for all it read at a time; as a reader it only counts.
class LoopbackPeer
{
public:
    enum Mode
    {
        READER,
        ACK_EVERY_BLOCK,
        ACK_EVERY_READ,
    };

    explicit LoopbackPeer(Mode mode) : m_mode(mode)
    {
        std::promise<quint16> port;
        std::future<quint16> listening = port.get_future();
        m_thread = std::thread([this, &port] { serve(port); });
        m_port = listening.get();
    }
    ~LoopbackPeer()
    {
        m_stop = true;
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    int64_t received() const { return m_received; }
    void reset() { m_received = 0; }

private:
    // Blocking sockets with short waits, so the destructor's stop is seen
    // within one wait whether or not a client ever came.
    void serve(std::promise<quint16> &port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop && !server.waitForNewConnection(50)) {
        }
        std::unique_ptr<QTcpSocket> c(server.nextPendingConnection());
        if (!c)
            return;
        if (m_mode != READER) {
            // The session info opens every session: no groups, a session key.
            std::vector<uint8_t> info = header(10, 21);
            info[20] = 1;
            send(*c, info);
        }
        QByteArray pending;
        int at = 0;
        while (!m_stop) {
            if (c->bytesAvailable() == 0 && !c->waitForReadyRead(50)) {
                if (c->state() != QAbstractSocket::ConnectedState)
                    break;
                continue;
            }
            if (m_mode == READER) {
                // Counted in place: the reference's reader costs no copy.
                while (const qint64 n = c->skip(c->bytesAvailable()))
                    if (n > 0)
                        m_received += n;
                    else
                        break;
                continue;
            }
            const QByteArray chunk = c->readAll();
            const int64_t before = m_received;
            pending.append(chunk);
            while (pending.size() - at >= 12) {
                const auto *m = reinterpret_cast<const uint8_t *>(pending.constData() + at);
                const int length = int(m[6]) << 8 | m[7];
                if (length < 12 || pending.size() - at < length)
                    break;
                answer(*c, uint16_t(m[8] << 8 | m[9]), size_t(length));
                at += length;
            }
            if (m_mode == ACK_EVERY_READ && m_received != before)
                acknowledge(*c);
            pending.remove(0, at);
            at = 0;
        }
    }

    static void send(QTcpSocket &c, const std::vector<uint8_t> &bytes)
    {
        c.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
        c.flush();
    }

    static std::vector<uint8_t> header(uint16_t type, int length)
    {
        std::vector<uint8_t> m(size_t(length), 0);
        const uint8_t head[] = {0x93, 0x81, 0x7F, 0x5D, 0, 0, uint8_t(length >> 8), uint8_t(length), uint8_t(type >> 8),
                                uint8_t(type)};
        std::memcpy(m.data(), head, sizeof head);
        return m;
    }

    void answer(QTcpSocket &c, uint16_t type, size_t length)
    {
        if (type == 11) {
            std::vector<uint8_t> identity = header(12, 44);
            identity[13] = 7;
            std::memcpy(&identity[16], "BENCH01", 7);
            identity[32] = 1, identity[34] = 1;
            identity[37] = 8;
            identity[42] = 3;
            send(c, identity);
        } else if (type == 7 || type == 8) {
            if (type == 7)
                m_received = 0;
            m_received += int64_t(length) - 24;
            if (m_mode == ACK_EVERY_BLOCK)
                acknowledge(c);
        }
    }

    void acknowledge(QTcpSocket &c)
    {
        std::vector<uint8_t> ack = header(9, 24);
        const int64_t value = m_received;
        for (int i = 0; i < 8; ++i)
            ack[size_t(16 + i)] = uint8_t(value >> (56 - 8 * i));
        send(c, ack);
    }

    Mode m_mode;
    quint16 m_port = 0;
    std::atomic<int64_t> m_received{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

template <class Done> bool spinUntil(Done &&done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

const QByteArray &uploadBytes()
{
    static const QByteArray bytes = [] {
        QByteArray b(int(UPLOAD_SIZE), '\0');
        uint32_t x = 1;
        for (char &c : b) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        return b;
    }();
    return bytes;
}

// Seconds for plain writes of the same bytes to a reading peer.
double plainWrite()
{
    LoopbackPeer peer(LoopbackPeer::READER);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
    if (!socket.waitForConnected(5000))
        return 0;
    const QByteArray &bytes = uploadBytes();
    QElapsedTimer t;
    t.start();
    constexpr int CHUNK = 1 << 16;
    for (int at = 0; at < bytes.size(); at += CHUNK) {
        socket.write(bytes.constData() + at, std::min(CHUNK, bytes.size() - at));
        while (socket.bytesToWrite() > 4 * CHUNK)
            socket.waitForBytesWritten(1000);
    }
    while (socket.bytesToWrite() > 0)
        socket.waitForBytesWritten(1000);
    spinUntil([&] { return peer.received() >= UPLOAD_SIZE; }, 30000);
    return t.nsecsElapsed() / 1e9;
}

void BM_UploadFile64MiB(benchmark::State &state)
{
    application();
    LoopbackPeer peer(LoopbackPeer::Mode(state.range(0)));
    NodeController controller;
    controller.setDirectNodes({QStringLiteral("127.0.0.1:%1").arg(peer.port())});
    NodeKey key;
    key.deviceType = 7;
    key.serial = QStringLiteral("BENCH01");
    if (!spinUntil([&] { return controller.hasNode(key) && controller.nodeInfo(key).isUsable(); }, 10000)) {
        state.SkipWithError("the loopback node was not found");
        return;
    }
    int result = -1;
    QObject::connect(&controller, &NodeController::nodeUploadResult, [&](const NodeKey &, int r) { result = r; });
    double uploading = 0;
    for (auto _ : state) {
        auto file = QSharedPointer<QBuffer>::create();
        file->setData(uploadBytes());
        file->open(QIODevice::ReadOnly);
        result = -1;
        QElapsedTimer t;
        t.start();
        if (!controller.uploadFile(key, file, 0) || !spinUntil([&] { return result >= 0; }, 60000) || result != 0) {
            state.SkipWithError("the upload failed");
            return;
        }
        uploading += t.nsecsElapsed() / 1e9;
    }
    state.SetBytesProcessed(state.iterations() * UPLOAD_SIZE);
    const double plain = plainWrite();
    const double perUpload = uploading / double(state.iterations());
    state.counters["upload_MBps"] = benchmark::Counter(perUpload > 0 ? UPLOAD_SIZE / perUpload / 1e6 : 0);
    state.counters["plain_MBps"] = benchmark::Counter(plain > 0 ? UPLOAD_SIZE / plain / 1e6 : 0);
    state.counters["over_plain"] = benchmark::Counter(plain > 0 ? perUpload / plain : 0);
}
// Argument 1: the node acknowledges every block; 2: once per read.
BENCHMARK(BM_UploadFile64MiB)
    ->Arg(LoopbackPeer::ACK_EVERY_BLOCK)
    ->Arg(LoopbackPeer::ACK_EVERY_READ)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

struct DaliRecord
{
    uint32_t kind;
    uint32_t address;
    uint32_t command;
    uint32_t parameter;
    DaliAddress target;
};

const std::vector<DaliRecord> &daliRecords()
{
    static const std::vector<DaliRecord> records = [] {
        // Level, scene, query and colour commands and the special ones, in turn.
        const uint32_t commands[] = {0, 5, 16, 70, 144, 160, 230, 258, 260, 267, 272};
        std::vector<DaliRecord> out;
        for (uint32_t i = 0; i < 10000; ++i) {
            const uint32_t command = commands[i % 11];
            // Initialise takes no group.
            const uint32_t kind = command == DALI_INITIALISE ? DALI_ADDRESS_BROADCAST : 1 + i % 3;
            DaliRecord r{kind, i % 64, command, i % 256, DaliAddress()};
            r.target.bytes = {uint8_t(i % 4), uint8_t(i % 64 << 1), uint8_t(i % 10), uint8_t(i % 16), uint8_t(i),
                              uint8_t(i >> 3), uint8_t(i >> 5), 1, 2, 3};
            out.push_back(r);
        }
        return out;
    }();
    return records;
}

// Frames for every record, and the records written to a stream file and read back.
uint64_t framesAndRoundTrip(const QString &path)
{
    uint64_t sum = 0;
    for (const DaliRecord &r : daliRecords())
        sum += daliForwardFrame(r.kind, r.address, r.command, r.parameter);
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        for (const DaliRecord &r : daliRecords())
            DaliAddressStream::write(out, r.target);
        out.close();
    }
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    for (size_t i = 0; i < daliRecords().size(); ++i)
        sum += DaliAddressStream::read(in).bytes[4];
    return sum;
}

// The same bytes there and back.
uint64_t copyRecords()
{
    const std::vector<DaliRecord> &records = daliRecords();
    std::vector<DaliRecord> there(records.size());
    std::vector<DaliRecord> back(records.size());
    std::memcpy(there.data(), records.data(), records.size() * sizeof(DaliRecord));
    benchmark::ClobberMemory();
    std::memcpy(back.data(), there.data(), records.size() * sizeof(DaliRecord));
    return back.back().target.bytes[4];
}

void BM_DaliFramesAndAddresses10000(benchmark::State &state)
{
    // Memory-backed where the system has it, so the disk does not set the pace.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/dali_bench_XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/dali_bench_XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("records.wrel"));
    for (auto _ : state)
        benchmark::DoNotOptimize(framesAndRoundTrip(path));
    state.SetItemsProcessed(state.iterations() * int64_t(daliRecords().size()));
    const double ours = seconds(20, [&] { return framesAndRoundTrip(path); });
    const double reference = seconds(20, copyRecords);
    state.counters["over_memcpy"] = benchmark::Counter(reference > 0 ? ours / reference : 0);
}
BENCHMARK(BM_DaliFramesAndAddresses10000)->Unit(benchmark::kMillisecond);

} // namespace
