#include "hardware/controller_network/discovery_protocol.h"

#include "lx_objects/device_model_tables.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace Discovery {

namespace {

uint8_t sum(const uint8_t *data, int size)
{
    uint8_t s = 0;
    for (int i = 0; i < size; ++i)
        s = uint8_t(s + data[i]);
    return s;
}

bool isTouchType(uint8_t type)
{
    return type >= 111 && type <= 113;
}

} // namespace

std::array<uint8_t, 6> probe()
{
    std::array<uint8_t, 6> p{{PROTOCOL, KIND_PROBE, 0, 6, 0, 0}};
    p[5] = uint8_t(-sum(p.data(), 5));
    return p;
}

bool isValidDatagram(const uint8_t *data, int size)
{
    if (size < 5 || data[0] != PROTOCOL)
        return false;
    const int stated = data[2] << 8 | data[3];
    return stated <= size && sum(data, size) == 0;
}

bool parseReply(const uint8_t *data, int size, ReplyMap &entries)
{
    if (!isValidDatagram(data, size) || data[1] != KIND_REPLY)
        return false;
    const char *text = reinterpret_cast<const char *>(data + 4);
    const int length = int(qstrnlen(text, uint(size - 4)));
    const QString reply = QString::fromUtf8(text, length);
    // An entry counts only at the start or right after a comma; each search
    // goes on where the last match ended.
    static const QRegularExpression entry(QStringLiteral("(?:^|,)\\((.*)=(.*)\\)"),
                                          QRegularExpression::InvertedGreedinessOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator it = entry.globalMatch(reply);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        entries.emplace(match.captured(1), match.captured(2));
    }
    return true;
}

bool recordFromReply(const ReplyMap &entries, const QHostAddress &sender, int interfaceIndex, NodeKey &key,
                     DiscoveryRecord &record)
{
    static const char *const REQUIRED[] = {"type", "port", "serial", "version", "subnet"};
    for (const char *name : REQUIRED) {
        if (entries.find(QString::fromLatin1(name)) == entries.end())
            return false;
    }
    const auto value = [&](const char *name) {
        const auto it = entries.find(QString::fromLatin1(name));
        return it == entries.end() ? QString() : it->second;
    };
    const auto has = [&](const char *name) { return entries.find(QString::fromLatin1(name)) != entries.end(); };

    bool prefixOk = false;
    const uint prefix = value("subnet").toUInt(&prefixOk);
    if (!prefixOk || prefix > 32)
        return false;

    DiscoveryRecord r;
    r.deviceType = deviceTypeFromModelCode(value("type"));
    if (r.deviceType != 7 && !isTouchType(r.deviceType))
        return false;
    r.version = SoftwareVersion::fromString(value("version"));
    r.address = sender;
    r.port = value("port").toUShort();
    r.prefixLength = uint16_t(prefix);
    r.interfaceIndex = interfaceIndex;
    r.ipv4 = value("ipv4");
    if (has("revision"))
        r.revision = value("revision").toUInt();
    if (has("dhcp"))
        r.dhcp = value("dhcp") == QLatin1String("yes") ? 1 : 0;

    if (r.deviceType == 7) {
        r.patchCapacity = value("patchCapacity").toInt();
        if (has("variant"))
            r.variant = editionFromMakerName(value("variant"));
        if (has("web")) {
            const QStringList ports = value("web").split(QLatin1Char('/'));
            if (ports.size() == 2) {
                bool ok = false;
                const int http = ports[0].toInt(&ok);
                if (ok)
                    r.httpPort = http;
                const int https = ports[1].toInt(&ok);
                if (ok)
                    r.httpsPort = https;
            }
        }
        r.initialised = value("uninitialised") != QLatin1String("yes");
        r.multicastKey = value("multicastKey").toUInt();
    } else {
        r.wheelCount = value("wheel").toUInt();
        r.httpPort = 0;
        r.httpsPort = 0;
        r.initialised = true;
        r.multicastKey = 0;
    }
    key.deviceType = r.deviceType;
    key.serial = value("serial");
    record = r;
    return true;
}

} // namespace Discovery
