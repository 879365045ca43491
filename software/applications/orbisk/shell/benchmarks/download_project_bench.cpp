// Downloading a 50 MB project from the fake controller through the download
// wizard's model, into a durable file, against reading the same 50 MB from a
// plain loopback QTcpSocket in the same run (ratio should stay under 1.15).
// Both senders are Python reading the same file and sending it in the same
// blocks; the fake frames each block as a controller does.

#include "orbisk/helpers/download_project/download_project_helper.h"

#include "tarnix_core/util/progress_handler.h"

#include "bench_environment.h"
#include "found_node.h"
#include "network_test_support.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

// Named: the benchmarks are compiled in batches, where file-local names meet.
namespace download_project_bench {

char g_downloadBenchName[] = "download_project_bench";
char *g_downloadBenchArgv[] = {g_downloadBenchName, nullptr};

constexpr qint64 PROJECT_BYTES = 50LL << 20;
constexpr int BLOCK = 4096;

// Serves the file whole, in blocks, to every connection on 127.0.0.1; prints
// its port first.
const char *const PlainSender = R"(
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
block = int(sys.argv[2])
while True:
    peer, _ = server.accept()
    with open(sys.argv[1], "rb") as source:
        content = source.read()
    for offset in range(0, len(content), block):
        peer.sendall(content[offset:offset + block])
    peer.close()
)";

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every byte one connection to the sender brings, read as it arrives.
qint64 readPlain(quint16 port)
{
    QTcpSocket socket;
    qint64 received = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        for (qint64 n; (n = socket.read(buffer.data(), buffer.size())) > 0;)
            received += n;
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    loop.exec();
    for (qint64 n; (n = socket.read(buffer.data(), buffer.size())) > 0;)
        received += n;
    return received;
}

void BM_DownloadFiftyMegabyteProject(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_downloadBenchArgv);
    QTemporaryDir folder;
    std::mt19937_64 random(38);
    const QString source = folder.filePath(QStringLiteral("served.kmproj"));
    if (!folder.isValid() || !writeRandomBenchFile(source, PROJECT_BYTES, random)) {
        state.SkipWithError("no room for the project");
        return;
    }
    NetTest::FoundNode node;
    QJsonObject spec = NetTest::nodeSpec();
    QJsonObject config = spec["config"].toObject();
    config["uuid"] = QUuid::createUuid().toString();
    spec["config"] = config;
    spec["download_path"] = source;
    spec["download_block"] = BLOCK;
    if (!node.start(spec)) {
        state.SkipWithError("the fake controller was not found");
        return;
    }
    QProcess sender;
    sender.start(QStringLiteral(TIRNEL_PYTHON), {QStringLiteral("-c"), QString::fromLatin1(PlainSender), source,
                                                 QString::number(BLOCK)});
    if (!sender.waitForReadyRead(10000)) {
        state.SkipWithError("the plain sender did not start");
        return;
    }
    const quint16 port = quint16(sender.readLine().trimmed().toUInt());

    DownloadProjectHelperModel model(&node.controller);
    model.key = node.key;
    model.savePath = folder.filePath(QStringLiteral("downloaded.kmproj"));
    double downloaded = 0, reference = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const qint64 plain = readPlain(port);
        reference = secondsSince(start);
        if (plain != PROJECT_BYTES) {
            state.SkipWithError("the plain read came short");
            break;
        }
        ProgressHandler progress(nullptr, nullptr, nullptr);
        start = std::chrono::steady_clock::now();
        model.download(progress);
        downloaded = secondsSince(start);
        if (!model.succeeded() || QFileInfo(model.savePath).size() != PROJECT_BYTES) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    sender.kill();
    sender.waitForFinished(5000);
    state.counters["download_s"] = downloaded;
    state.counters["plain_socket_s"] = reference;
    state.counters["ratio"] = reference > 0 ? downloaded / reference : 0;
}
BENCHMARK(BM_DownloadFiftyMegabyteProject)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace download_project_bench
