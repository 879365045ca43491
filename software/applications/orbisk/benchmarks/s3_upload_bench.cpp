// A 40 MiB multipart upload through the transfer executor to the loopback S3
// peer (s3rver behind the signature-checking front and nginx TLS), against
// one plain PUT of the same file to the same peer in the same run. The peer
// needs its host names and port 443, so the measuring runs in a namespace of
// its own: the benchmark starts itself again there and reports the child's
// figures.

#include "orbisk/cloud/aws/s3_request_executor.h"
#include "orbisk/cloud/aws/s3_transfer_executor.h"
#include "orbisk/cloud/aws/sigv4_signer.h"

#include "cloud_test_support.h"
#include "s3_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 s3BenchBytes = 40 * 1048576;
// The child is started with a filter made from this text, so it must stay equal to the name of the
// registered function at the end.
constexpr const char *s3BenchName = "BM_S3MultipartUpload40MiB";

// Only the presence of the variable counts, not its value. The parent sets it in the environment
// of the child it starts.
bool s3BenchInside()
{
    return qEnvironmentVariableIsSet("TIRNEL_NETNS_CHILD");
}

void s3BenchApplication(QTemporaryDir &config)
{
    // Set before the application object is made, so that Qt's settings go to the temporary folder.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    static int argc = 1;
    static char name[] = "orbisk_bench";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Resident-set figures of this process in KiB; the peak is set back to the
// current size before each transfer.
qint64 s3BenchStatus(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Returns the resident size right after the reset, the base from which the growth of the next
// transfer is counted.
qint64 s3BenchResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return s3BenchStatus("VmRSS:");
}

// Growth over the base, not the whole size: a base of 51200 KiB and a peak of 61440 KiB give 10
// MiB.
double s3BenchPeakMiB(qint64 baseKiB)
{
    return double(s3BenchStatus("VmHWM:") - baseKiB) / 1024.0;
}

// The transfer executor's upload; false when it failed or did not end. The
// time from the last part's end to the end of the upload (the complete
// request, most of it the peer joining the parts) goes to completeSeconds.
bool s3BenchTransfer(TarnixS3::TransferExecutor &executor, QFile &file, double &completeSeconds)
{
    QElapsedTimer clock;
    clock.start();
    // The signals are connected only after this call returns, so the outcome has to arrive later,
    // while waitFor is waiting.
    TarnixS3::UploadHandle *handle = executor.upload(
        {QStringLiteral("eu-west-2"), QString::fromLatin1(S3Test::BUCKET), QStringLiteral("bench/multipart.bin")}, &file);
    int finished = 0;
    int failed = 0;
    qint64 partsDone = -1;
    // Keeps the first moment at which everything is sent; the test for a negative value stops
    // later reports from moving it.
    QObject::connect(handle, &TarnixS3::UploadHandle::progress, [&](qint64 sent, qint64 total) {
        if (sent == total && partsDone < 0)
            partsDone = clock.nsecsElapsed();
    });
    QObject::connect(handle, &TarnixS3::UploadHandle::finished, [&finished] { ++finished; });
    QObject::connect(handle, &TarnixS3::UploadHandle::failed, [&failed] { ++failed; });
    CloudTest::waitFor([&] { return finished + failed > 0; }, 300000);
    // Adds to the caller's sum over all iterations. If full progress was never reported, partsDone
    // is still -1 and counts as 0, so the whole upload is taken as completion time.
    completeSeconds += double(clock.nsecsElapsed() - std::max<qint64>(partsDone, 0)) / 1e9;
    // Deleting the handle also ends its connections, whose lambdas refer to variables of this
    // function.
    delete handle;
    // When the wait runs out both counts are still 0, which is a failure as well.
    return finished == 1 && failed == 0;
}

// One PUT of the whole file with the network access manager alone, signed
// as the peer requires.
bool s3BenchReferencePut(QNetworkAccessManager &network, QFile &file)
{
    QNetworkRequest request(TarnixS3::objectUrl(QStringLiteral("eu-west-2"), QString::fromLatin1(S3Test::BUCKET),
                                                QStringLiteral("bench/reference.bin")));
    S3Test::SecretSigner signer(HTTP_PUT, &request, QStringLiteral("eu-west-2"), QStringLiteral("s3"), 0);
    // Signing comes before put, because the request is handed over there as it then stands.
    signer.sign();
    // The multipart upload has read from the same file object, so it is set back to the start for
    // the PUT to send all of it.
    file.seek(0);
    QNetworkReply *reply = network.put(request, &file);
    bool done = false;
    QObject::connect(reply, &QNetworkReply::finished, [&done] { done = true; });
    CloudTest::waitFor([&] { return done; }, 300000);
    const bool ok = done && reply->error() == QNetworkReply::NoError;
    // Deleted while done still exists, because the lambda connected to the reply writes to it.
    delete reply;
    return ok;
}

void s3BenchMeasure(benchmark::State &state)
{
    // Declared first, so the peer outlives the file, the network manager and the executor that use
    // it.
    S3Test::S3Peers peers;
    if (!peers.ok()) {
        state.SkipWithError("the S3 peer did not start");
        return;
    }
    QFile file(peers.writeContent(QStringLiteral("bench-content"), s3BenchBytes));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no content file");
        return;
    }
    QNetworkAccessManager network;
    TarnixS3::TransferExecutor executor(std::make_unique<S3Test::SecretSignerFactory>(), &network, nullptr);
    double transferSeconds = 0, referenceSeconds = 0, completeSeconds = 0, transferPeak = 0, referencePeak = 0;
    for (auto _ : state) {
        // The peak is set back before each of the two transfers, so neither shows the memory of
        // the other.
        qint64 base = s3BenchResetPeak();
        QElapsedTimer clock;
        clock.start();
        if (!s3BenchTransfer(executor, file, completeSeconds)) {
            state.SkipWithError("the upload failed");
            return;
        }
        // The time is taken before the peak is read, so reading the status file is not counted.
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        transferPeak = std::max(transferPeak, s3BenchPeakMiB(base));
        // Only the multipart upload becomes the iteration's time. The reference PUT runs in the
        // same iteration but goes into a counter alone.
        state.SetIterationTime(seconds);
        transferSeconds += seconds;

        base = s3BenchResetPeak();
        clock.restart();
        if (!s3BenchReferencePut(network, file)) {
            state.SkipWithError("the reference PUT failed");
            return;
        }
        referenceSeconds += double(clock.nsecsElapsed()) / 1e9;
        referencePeak = std::max(referencePeak, s3BenchPeakMiB(base));
    }
    // Every iteration writes the same key, so this compares the object left by the last upload. It
    // stands after the loop to stay out of the figures.
    if (!peers.storedEquals(QStringLiteral("bench/multipart.bin"), file.fileName())) {
        state.SkipWithError("the stored object differs");
        return;
    }
    // Three iterations make 120 MiB; if the uploads took 6 seconds together, MiB_per_s is 20. A
    // ratio above 1 means the multipart upload was slower than the plain PUT. The peaks are the
    // largest of any iteration, not means.
    const double mib = double(s3BenchBytes) / 1048576.0 * double(state.iterations());
    state.counters["MiB_per_s"] = mib / transferSeconds;
    state.counters["reference_MiB_per_s"] = mib / referenceSeconds;
    state.counters["ratio"] = transferSeconds / referenceSeconds;
    state.counters["complete_ms"] = completeSeconds * 1000.0 / double(state.iterations());
    state.counters["peak_MiB"] = transferPeak;
    state.counters["reference_peak_MiB"] = referencePeak;
    state.SetBytesProcessed(int64_t(state.iterations()) * s3BenchBytes);
}

// Outside the namespace: the same benchmark in a child that runs inside one,
// its figures reported as this run's.
void s3BenchInNamespace(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile hosts(dir.path() + QStringLiteral("/hosts"));
    if (!hosts.open(QIODevice::WriteOnly)) {
        state.SkipWithError("no hosts file");
        return;
    }
    // One line gives all the host names the loopback address. The child mounts this file over
    // /etc/hosts in its own mount namespace, so the machine's file is not changed.
    hosts.write("127.0.0.1 localhost " + S3Test::bucketHost().toLatin1() + ' ' + CloudTest::API_HOST + ' ' +
                CloudTest::PORTAL + '\n');
    // Closed before the child starts, so the names are on disk when it mounts the file.
    hosts.close();
    const QString out = dir.path() + QStringLiteral("/child.json");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TIRNEL_NETNS_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Only the child's errors are passed on. Its normal output stays in the QProcess and does not
    // mix with this run's report.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // unshare maps the user to root in new user, network, mount and process namespaces, which
    // allows the mount and the low port. A new network namespace starts with its loopback down,
    // hence the ip command. The shell then replaces itself with $0, this same program, and passes
    // the benchmark options on as $@.
    child.start(QStringLiteral("unshare"),
                {QStringLiteral("-rnm"), QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("sh"),
                 QStringLiteral("-c"),
                 QStringLiteral("ip link set lo up && mount --bind %1 /etc/hosts && exec \"$0\" \"$@\"").arg(hosts.fileName()),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--benchmark_filter=^%1").arg(QLatin1String(s3BenchName)),
                 QStringLiteral("--benchmark_out=") + out, QStringLiteral("--benchmark_out_format=json")});
    // Waits up to 15 minutes. The kill is for a child that is still running then; for one that has
    // already ended it does nothing.
    if (!child.waitForFinished(900000) || child.exitCode() != 0) {
        child.kill();
        state.SkipWithError("the measuring child failed");
        return;
    }
    QFile results(out);
    results.open(QIODevice::ReadOnly);
    const QJsonObject figures =
        QJsonDocument::fromJson(results.readAll()).object().value(QLatin1String("benchmarks")).toArray().first().toObject();
    // A benchmark that was skipped with an error can still end with exit code 0, so the result
    // itself is checked, and the child's message is passed on as this run's error.
    if (figures.isEmpty() || figures.contains(QLatin1String("error_occurred"))) {
        state.SkipWithError(figures.value(QLatin1String("error_message")).toString("no figures").toStdString().c_str());
        return;
    }
    // The registration asks for milliseconds, so a real_time of 2500 becomes 2.5 seconds. Any
    // other unit is read as nanoseconds.
    const double unit = figures.value(QLatin1String("time_unit")).toString() == QLatin1String("ms") ? 1e-3 : 1e-9;
    const double seconds = figures.value(QLatin1String("real_time")).toDouble() * unit;
    // The loop does no work; it gives every iteration the child's mean time.
    for (auto _ : state)
        state.SetIterationTime(seconds);
    // These names must match the counters set by s3BenchMeasure; one that is missing from the
    // results would come out as 0.
    for (const char *counter : {"MiB_per_s", "reference_MiB_per_s", "ratio", "complete_ms", "peak_MiB", "reference_peak_MiB"})
        state.counters[counter] = figures.value(QLatin1String(counter)).toDouble();
    state.SetBytesProcessed(int64_t(state.iterations()) * s3BenchBytes);
}

void BM_S3MultipartUpload40MiB(benchmark::State &state)
{
    QTemporaryDir config;
    s3BenchApplication(config);
    // The child has to take the first branch, or it would start another child in turn.
    if (s3BenchInside())
        s3BenchMeasure(state);
    else
        s3BenchInNamespace(state);
}
// The fixed count stops the library from calling the function repeatedly to find one, which would
// start a child each time. Manual time makes it use the values given to SetIterationTime.
BENCHMARK(BM_S3MultipartUpload40MiB)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
