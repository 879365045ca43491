// Completing a device listing's promise over a 500-device reply, against
// parsing the same bytes into a JSON document alone; looking an origin up in
// a list of 200 providers, against a hash lookup of the same origins.

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/online_cloud_provider_library.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cloudBenchDevices = 500;
constexpr int cloudBenchProviders = 200;

// A finished reply holding a body, as the network access manager hands it over.
class CloudBenchReply : public QNetworkReply
{
public:
    // setFinished only sets the flag and emits nothing, so the reply can be handed over and
    // connected to before finish() raises the signal. Without an open mode QIODevice would refuse
    // every read.
    explicit CloudBenchReply(const QByteArray &body) : m_body(body)
    {
        setOpenMode(QIODevice::ReadOnly);
        setFinished(true);
    }
    void finish() { emit finished(); }
    void abort() override {}
    // Unread bytes are the rest of the body plus what QIODevice already holds in its own buffer:
    // with a body of 100, m_at at 60 and 10 bytes still buffered, 40 + 10 = 50.
    qint64 bytesAvailable() const override { return m_body.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        // Clamped to what is left: a request for 64 bytes with 40 remaining copies 40, and at the
        // end of the body it returns 0.
        const qint64 n = qMin(size, qint64(m_body.size()) - m_at);
        memcpy(data, m_body.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }

private:
    QByteArray m_body;
    qint64 m_at = 0;
};

// Members are destroyed in reverse order, so root, declared first, outlives the connection and the
// provider library.
struct CloudBenchSetup
{
    QTemporaryDir root;
    QByteArray devices;
    std::unique_ptr<CloudConnection> connection;
    std::unique_ptr<OnlineCloudProviderLibrary> providers;
    QStringList origins;
    QHash<QString, QString> hash;

    CloudBenchSetup()
    {
        // Set before the settings and the connection are touched below, so whatever resolves its
        // configuration directory through this variable ends up in the temporary directory.
        qputenv("XDG_CONFIG_HOME", root.path().toLocal8Bit());
        // QCoreApplication keeps a reference to argc and needs argv for its whole life, so both
        // are static rather than locals.
        static int argc = 1;
        static char name[] = "orbisk_bench";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        devices = "{\"data\":[";
        for (int i = 0; i < cloudBenchDevices; ++i) {
            if (i)
                devices += ',';
            devices += "{\"id\":\"0f6b7c1e-" + QByteArray::number(i) + "\",\"type\":\"logicalDevices\",\"attributes\":"
                       "{\"name\":\"Controller " + QByteArray::number(i) + "\",\"model\":\"YIG 5\",\"serialNumber\":\"S" +
                       QByteArray::number(100000 + i) + "\",\"manufacturerName\":\"Dravik\",\"online\":true}}";
        }
        devices += "]}";
        connection = std::make_unique<CloudConnection>();

        // The download goes to a loopback port where nothing listens.
        QTcpServer probe;
        // Port 0 lets the system pick a free port. It has to be read before close(), since
        // serverPort() is 0 once the server no longer listens.
        probe.listen(QHostAddress::LocalHost, 0);
        VersionedSettings::instance().setValue(OnlineCloudProviderLibrary::DownloadAddressKey,
                                               QStringLiteral("https://127.0.0.1:%1").arg(probe.serverPort()));
        probe.close();
        QByteArray list = "[";
        // One pass fills the lookup keys, the hash and the JSON list from the same pairs, so both
        // lookup benchmarks search the same data; i = 7 maps portal7.cloud.example to
        // api7.cloud.example.
        for (int i = 0; i < cloudBenchProviders; ++i) {
            const QString origin = QStringLiteral("portal%1.cloud.example").arg(i);
            const QString api = QStringLiteral("api%1.cloud.example").arg(i);
            origins << origin;
            hash.insert(origin, api);
            list += (i ? ",{\"origin\":\"" : "{\"origin\":\"") + origin.toUtf8() + "\",\"apiDomain\":\"" + api.toUtf8() + "\"}";
        }
        list += "]";
        QFile file(root.path() + QStringLiteral("/cloud_providers.json"));
        file.open(QIODevice::WriteOnly);
        file.write(list);
        file.close();
        providers = std::make_unique<OnlineCloudProviderLibrary>(root.path());
    }
};

// Built on the first call and shared by the benchmarks, which call it ahead of their timing loops,
// so generating the data is not measured.
CloudBenchSetup &cloudBenchSetup()
{
    static CloudBenchSetup setup;
    return setup;
}

void BM_FetchDevicesCompletion(benchmark::State &state)
{
    CloudBenchSetup &setup = cloudBenchSetup();
    size_t count = 0;
    for (auto _ : state) {
        auto *reply = new CloudBenchReply(setup.devices);
        auto promise = setup.connection->createPromise<std::vector<Cloud::Device>>(
            reply, [](const QJsonObject &body, const CloudConnection::PromisePtr<std::vector<Cloud::Device>> &) {
                benchmark::DoNotOptimize(CloudConnection::readDevices(body));
            });
        promise->callback = [&count](const std::vector<Cloud::Device> &devices, const QString &) { count += devices.size(); };
        reply->finish();
        // No event loop runs here, so objects released with deleteLater would pile up from one
        // iteration to the next; delivering their deletion now also counts it in the measured
        // time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    benchmark::DoNotOptimize(count);
    state.SetBytesProcessed(int64_t(state.iterations()) * setup.devices.size());
}
BENCHMARK(BM_FetchDevicesCompletion)->Unit(benchmark::kMicrosecond);

// Reports the same byte count per iteration as the completion benchmark, so the two throughputs
// compare directly.
void BM_FetchDevicesJsonReference(benchmark::State &state)
{
    CloudBenchSetup &setup = cloudBenchSetup();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(setup.devices));
    state.SetBytesProcessed(int64_t(state.iterations()) * setup.devices.size());
}
BENCHMARK(BM_FetchDevicesJsonReference)->Unit(benchmark::kMicrosecond);

void BM_ApiDomainForOrigin(benchmark::State &state)
{
    CloudBenchSetup &setup = cloudBenchSetup();
    for (auto _ : state) {
        for (const QString &origin : setup.origins)
            benchmark::DoNotOptimize(setup.providers->apiDomainForOrigin(origin));
    }
    // An iteration covers all 200 origins, so the reported time is for 200 lookups while the item
    // rate counts single ones.
    state.SetItemsProcessed(int64_t(state.iterations()) * setup.origins.size());
}
BENCHMARK(BM_ApiDomainForOrigin)->Unit(benchmark::kMicrosecond);

void BM_ApiDomainHashReference(benchmark::State &state)
{
    CloudBenchSetup &setup = cloudBenchSetup();
    for (auto _ : state) {
        for (const QString &origin : setup.origins)
            benchmark::DoNotOptimize(setup.hash.value(origin));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * setup.origins.size());
}
BENCHMARK(BM_ApiDomainHashReference)->Unit(benchmark::kMicrosecond);

} // namespace
