// One answer of the cloud service or of the download site: the bytes go
// through every reader of a reply body and through the provider list reader.

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/online_cloud_provider_library.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <vector>

// Qt's JSON parser loses the value it built for a key that an object gives
// twice. It has no frame pointers: only the slow unwinder reaches the frame
// that the suppression names, here and in the replay of the corpus.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:QJsonDocument::fromJson\n";
}

namespace {

struct ReplyFuzzSetup
{
    int argc = 1;
    char name[20] = "cloud_reply_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    CloudConnection connection;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ReplyFuzzSetup setup;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QJsonObject body = QJsonDocument::fromJson(bytes).object();

    CloudConnection::errorMessage(body);
    setup.connection.readToken(body);
    CloudConnection::readTwoFactorStatus(body);
    CloudConnection::readUserId(body);
    CloudConnection::readSites(body);
    for (const Cloud::Device &device : CloudConnection::readDevices(body))
        (void)device.key.serial.isEmpty();
    CloudConnection::readDeviceDetails(body);
    CloudConnection::readPermissions(body);
    CloudConnection::readConnectionData(body);
    CloudConnection::readFileUploadTargets(body);
    CloudConnection::readSignerResponse(body);

    std::vector<CloudProvider> providers;
    OnlineCloudProviderLibrary::readProviders(bytes, providers);
    return 0;
}
