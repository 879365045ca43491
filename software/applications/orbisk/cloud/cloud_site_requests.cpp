// The site, device, file-upload and signing requests of the connection.
#include "orbisk/cloud/cloud_connection.h"

#include "orbisk/cloud/cloud_records.h"

#include "lx_objects/device_model_tables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

QJsonObject cloudMember(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toObject();
}

QString cloudText(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString();
}

QJsonArray cloudArray(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toArray();
}

QLatin1String cloudFileTypeId(int32_t fileType)
{
    return fileType == 1 ? QLatin1String("fw") : QLatin1String("proj");
}

} // namespace

CloudConnection::PromisePtr<std::vector<Cloud::Site>> CloudConnection::fetchSites()
{
    return createPromise<std::vector<Cloud::Site>>(
        get(pathWithId(QStringLiteral("/users/%1/projects"), m_userId), QUrlQuery()),
        [this](const QJsonObject &body, const PromisePtr<std::vector<Cloud::Site>> &promise) {
            const std::vector<Cloud::Site> sites = readSites(body);
            for (const Cloud::Site &site : sites) {
                if (site.id == m_siteId)
                    m_siteName = site.name;
            }
            promise->complete(sites, QString());
        });
}

std::vector<Cloud::Site> CloudConnection::readSites(const QJsonObject &body)
{
    std::vector<Cloud::Site> sites;
    for (const QJsonValue &value : cloudArray(body, "data")) {
        const QJsonObject element = value.toObject();
        sites.push_back({cloudText(element, "id"), cloudText(cloudMember(element, "attributes"), "name")});
    }
    return sites;
}

std::vector<Cloud::Device> CloudConnection::readDevices(const QJsonObject &body)
{
    const QJsonArray data = cloudArray(body, "data");
    std::vector<Cloud::Device> devices;
    devices.reserve(size_t(data.size()));
    for (const QJsonValue &value : data) {
        const QJsonObject element = value.toObject();
        const QJsonObject attributes = cloudMember(element, "attributes");
        Cloud::Device device;
        device.id = cloudText(element, "id");
        device.name = cloudText(attributes, "name");
        device.key.deviceType = deviceTypeFromModelCode(cloudText(attributes, "model"));
        device.key.serial = cloudText(attributes, "serialNumber");
        device.variant = isDravikManufacturer(cloudText(attributes, "manufacturerName")) ? 1 : 0;
        device.online = attributes.value(QLatin1String("online")).toBool(false);
        devices.push_back(std::move(device));
    }
    return devices;
}

CloudConnection::PromisePtr<std::vector<Cloud::Device>> CloudConnection::fetchDevices()
{
    return createPromise<std::vector<Cloud::Device>>(
        get(pathWithId(QStringLiteral("/projects/%1/logical_devices"), m_siteId), QUrlQuery()),
        [](const QJsonObject &body, const PromisePtr<std::vector<Cloud::Device>> &promise) {
            promise->complete(readDevices(body), QString());
        });
}

CloudConnection::PromisePtr<Cloud::DeviceDetails> CloudConnection::fetchDeviceDetails(const QString &deviceId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fields[logicalDevices]"), QStringLiteral("reported"));
    return createPromise<Cloud::DeviceDetails>(
        get(pathWithId(QStringLiteral("/logical_devices/%1"), deviceId), query),
        [](const QJsonObject &body, const PromisePtr<Cloud::DeviceDetails> &promise) {
            promise->complete(readDeviceDetails(body), QString());
        });
}

Cloud::DeviceDetails CloudConnection::readDeviceDetails(const QJsonObject &body)
{
    const QJsonObject reported = cloudMember(cloudMember(cloudMember(body, "data"), "attributes"), "reported");
    Cloud::DeviceDetails details;
    details.firmwareVersion = SoftwareVersion::fromString(cloudText(cloudMember(reported, "sw"), "fw"));
    const QJsonValue ccmax = cloudMember(cloudMember(reported, "if"), "dmx").value(QLatin1String("ccmax"));
    // Only a whole number that fits; anything else reads as none. The range
    // test comes first: converting a double out of range is undefined.
    const double number = ccmax.toDouble(0.5);
    if (number >= -2147483648.0 && number <= 2147483647.0 && number == double(int32_t(number)))
        details.ccmax = int32_t(number);
    return details;
}

CloudConnection::PromisePtr<QFlags<Cloud::DevicePermission>> CloudConnection::fetchPermissions(const QString &deviceId)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("userId"), m_userId);
    query.addQueryItem(QStringLiteral("resourceType"), QStringLiteral("logical_device"));
    query.addQueryItem(QStringLiteral("resourceId"), deviceId);
    return createPromise<QFlags<Cloud::DevicePermission>>(
        get(QStringLiteral("/permissions/get_resource"), query),
        [](const QJsonObject &body, const PromisePtr<QFlags<Cloud::DevicePermission>> &promise) {
            promise->complete(readPermissions(body), QString());
        });
}

QFlags<Cloud::DevicePermission> CloudConnection::readPermissions(const QJsonObject &body)
{
    Cloud::DevicePermissions flags;
    for (const QJsonValue &value : cloudArray(cloudMember(cloudMember(body, "data"), "attributes"), "permissions")) {
        const QString name = cloudText(value.toObject(), "name");
        if (name == QLatin1String("logical_device:file:add"))
            flags |= Cloud::FileAdd;
        else if (name == QLatin1String("logical_device:file:transfer"))
            flags |= Cloud::FileTransfer;
    }
    return flags;
}

CloudConnection::PromisePtr<QString> CloudConnection::fetchConnectionData(const QString &logicalDeviceName)
{
    const QJsonObject meta{{QStringLiteral("logicalDeviceName"), logicalDeviceName},
                           {QStringLiteral("projectId"), m_siteId}};
    return createPromise<QString>(
        post(QStringLiteral("/logical_devices/connection_data"), QJsonObject{{QStringLiteral("meta"), meta}}),
        [](const QJsonObject &body, const PromisePtr<QString> &promise) {
            promise->complete(readConnectionData(body), QString());
        });
}

QString CloudConnection::readConnectionData(const QJsonObject &body)
{
    const QJsonObject meta = cloudMember(body, "meta");
    const QStringList fields{cloudText(meta, "deviceToken"), cloudText(meta, "cognitoUsername"),
                             cloudText(meta, "cognitoPassword"), cloudText(meta, "userPoolId")};
    return fields.join(QLatin1Char('.'));
}

CloudConnection::PromisePtr<std::vector<CloudConnection::FileUploadTarget>>
CloudConnection::createFileUploads(const QString &deviceId, const std::vector<FileUpload> &files)
{
    QJsonArray data;
    for (size_t i = 0; i < files.size(); ++i)
        data.append(QJsonObject{{QStringLiteral("id"), QString::number(i)},
                                {QStringLiteral("fileName"), files[i].fileName},
                                {QStringLiteral("fileTypeId"), cloudFileTypeId(files[i].fileType)}});
    return createPromise<std::vector<FileUploadTarget>>(
        post(pathWithId(QStringLiteral("/logical_devices/%1/file_uploads"), deviceId),
             QJsonObject{{QStringLiteral("data"), data}}),
        [](const QJsonObject &body, const PromisePtr<std::vector<FileUploadTarget>> &promise) {
            promise->complete(readFileUploadTargets(body), QString());
        });
}

std::vector<CloudConnection::FileUploadTarget> CloudConnection::readFileUploadTargets(const QJsonObject &body)
{
    std::vector<FileUploadTarget> targets;
    for (const QJsonValue &value : cloudArray(cloudMember(cloudMember(body, "data"), "attributes"), "files")) {
        const QJsonObject file = value.toObject();
        targets.push_back({cloudText(file, "bucket"), cloudText(file, "path")});
    }
    return targets;
}

CloudConnection::PromisePtr<bool> CloudConnection::transferFileUploads(const QString &deviceId,
                                                                       const std::vector<FileUpload> &files)
{
    QJsonArray data;
    for (const FileUpload &file : files)
        data.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("fileUploads")},
                                {QStringLiteral("attributes"),
                                 QJsonObject{{QStringLiteral("fileName"), file.fileName},
                                             {QStringLiteral("fileTypeId"), cloudFileTypeId(file.fileType)}}}});
    return createPromise<bool>(
        post(pathWithId(QStringLiteral("/logical_devices/%1/file_uploads/transfer"), deviceId),
             QJsonObject{{QStringLiteral("data"), data}}),
        [](const QJsonObject &, const PromisePtr<bool> &promise) { promise->complete(true, QString()); });
}

CloudConnection::PromisePtr<CloudConnection::SignerResponse> CloudConnection::signString(const QByteArray &dateTime,
                                                                                         const QByteArray &stringToSign)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("to_sign"), QString::fromUtf8(stringToSign));
    query.addQueryItem(QStringLiteral("datetime"), QString::fromUtf8(dateTime));
    return createPromise<SignerResponse>(
        get(QStringLiteral("/file_uploads/sign"), query),
        [](const QJsonObject &body, const PromisePtr<SignerResponse> &promise) {
            promise->complete(readSignerResponse(body), QString());
        });
}

CloudConnection::SignerResponse CloudConnection::readSignerResponse(const QJsonObject &body)
{
    const QJsonObject attributes = cloudMember(cloudMember(body, "data"), "attributes");
    return {cloudText(attributes, "signature").toUtf8(), cloudText(attributes, "accessKeyId").toUtf8()};
}
